/*
 * Keeps a tray icon in step with the desktop's tray and the session's status. The watch drives
 * follow_tray, which makes or deletes the icon; the session drives show_status, which refreshes
 * it; minimising the window reaches eventFilter, which hides it. A null icon_ is the shared sign
 * that there is no tray, and the window must then not be hidden. The menu and the drawn pictures
 * outlive each icon and serve the next one.
 */
#include "monitor/tray_icon.h"

#include "resources/program_icon.h"

#include <QAction>
#include <QColor>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace telmaris::monitor {
namespace {

// Nothing for idle, which leaves the program's icon without a badge.
std::optional<QColor> badge_colour(run_state state) {
    switch (state) {
    case run_state::idle:
        break;
    case run_state::copying:
        return QColor(0x1e, 0x6f, 0xd9);
    case run_state::last_failed:
        return QColor(0xc0, 0x00, 0x00);
    }
    return std::nullopt;
}

// The program's icon with a round badge in its lower right corner, at the sizes trays ask for.
QIcon badged_icon(run_state state) {
    const std::optional<QColor> colour = badge_colour(state);
    QIcon icon;
    for (const int side : {16, 22, 32, 48}) {
        // Drawn at the very size: an icon gives no picture larger than its own.
        QPixmap picture(side, side);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(picture.rect(), program_icon().pixmap(side, side));
        if (colour) {
            painter.setRenderHint(QPainter::Antialiasing);
            // The white rim grows with the picture: 1 pixel at 16, 2 at 32, 3 at 48.
            painter.setPen(QPen(Qt::white, std::max(1, side / 16)));
            painter.setBrush(*colour);
            // Nine sixteenths of the side: 9 pixels at 16, 27 at 48.
            const int badge = side * 9 / 16;
            // One less than the badge's size, because the outline is drawn around the given
            // rectangle and would otherwise be cut at the picture's edge.
            painter.drawEllipse(side - badge, side - badge, badge - 1, badge - 1);
        }
        // Painting has to end before the picture is handed to the icon.
        painter.end();
        icon.addPixmap(picture);
    }
    return icon;
}

} // namespace

// The session and the window are held by reference and have to outlive this object. The state
// icons must stand in the order of run_state's values, because show_status uses the state as an
// index.
tray_icon::tray_icon(monitor_session& session, QWidget& window, std::unique_ptr<tray_watch> watch)
    : session_(session), window_(window), menu_(std::make_unique<QMenu>()),
      watch_(std::move(watch)), state_icons_{badged_icon(run_state::idle),
                                             badged_icon(run_state::copying),
                                             badged_icon(run_state::last_failed)} {
    open_action = menu_->addAction(QStringLiteral("Открыть окно"));
    reread_action = menu_->addAction(QStringLiteral("Перечитать задание"));
    stop_action = menu_->addAction(QStringLiteral("Остановить копирование"));
    menu_->addSeparator();
    end_action = menu_->addAction(QStringLiteral("Завершить"));
    connect(open_action, &QAction::triggered, this, &tray_icon::open_window);
    connect(reread_action, &QAction::triggered, &session_, &monitor_session::reread);
    connect(stop_action, &QAction::triggered, &session_, &monitor_session::stop_copies);
    // Ending from the tray is closing the window, so that both end the program alike.
    connect(end_action, &QAction::triggered, &window_, &QWidget::close);
    connect(&session_, &monitor_session::status_changed, this, &tray_icon::show_status);
    window_.installEventFilter(this);
    connect(watch_.get(), &tray_watch::presence_changed, this, &tray_icon::follow_tray);
    // The watch signals changes only, so a tray that was there before the connection has to be
    // taken up by hand. This comes last because follow_tray can reach show_status, which needs
    // stop_action.
    follow_tray(watch_->present());
}

// Defined here, where QMenu is a complete type; the header only declares it, and unique_ptr needs
// the whole type to delete it.
tray_icon::~tray_icon() = default;

void tray_icon::follow_tray(bool present) {
    // Icon and tray already agree, as on a first call without a tray.
    if (present == (icon_ != nullptr)) {
        return;
    }
    if (!present) {
        delete icon_;
        icon_ = nullptr;
        // A window minimised into the tray that went would be out of reach.
        if (!window_.isVisible()) {
            // icon_ is already null here, so the state change this causes does not make
            // eventFilter hide the window again.
            window_.showMinimized();
        }
        Q_EMIT icon_changed(nullptr);
        return;
    }
    icon_ = new QSystemTrayIcon(this);
    // The icon does not take ownership of the menu, so deleting the icon leaves the menu for the
    // next one.
    icon_->setContextMenu(menu_.get());
    connect(icon_, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason why) {
                if (why == QSystemTrayIcon::Trigger || why == QSystemTrayIcon::DoubleClick) {
                    open_window();
                }
            });
    // Picture and tooltip are set before the icon is shown, so it never appears empty.
    show_status();
    icon_->show();
    Q_EMIT icon_changed(icon_);
}

bool tray_icon::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &window_ && event->type() == QEvent::WindowStateChange &&
        window_.isMinimized() && icon_ != nullptr) {
        // Hidden once Qt has finished the state change, not in the middle of it.
        QTimer::singleShot(0, &window_, [this] {
            // Asked again because the window may have been restored, or the tray may have gone,
            // before the timer fired.
            if (window_.isMinimized() && icon_ != nullptr) {
                window_.hide();
            }
        });
    }
    // The event is only watched: it still goes on to the window.
    return QObject::eventFilter(watched, event);
}

void tray_icon::show_status() {
    // Set before the icon is tested, so the action is right even while there is no tray.
    stop_action->setEnabled(!session_.progress_texts().empty());
    if (icon_ == nullptr) {
        return;
    }
    const run_status& status = session_.status();
    icon_->setIcon(state_icons_[static_cast<std::size_t>(status.state())]);
    icon_->setToolTip(QString::fromStdString(status.tooltip_text(session_.short_progress_texts())));
}

void tray_icon::open_window() {
    window_.showNormal();
    // Showing alone need not bring a window that is already visible to the front or give it the
    // keyboard.
    window_.raise();
    window_.activateWindow();
}

} // namespace telmaris::monitor
