#include "monitor/desktop_notifier.h"
#include "resources/program_icon.h"

#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>
#include <QTimer>

namespace telmaris::monitor {
namespace {

// Monitor's tray icon when it shows; else an icon of its own, made at the first notification, so
// that a runner with nothing to tell shows nothing in the tray.
class tray_notifier final : public desktop_notifier {
public:
    tray_notifier(QObject* parent, std::chrono::milliseconds balloon_time)
        : parent_(parent), balloon_time_(balloon_time) {
        put_away_.setSingleShot(true);
        put_away_.setInterval(balloon_time_);
        QObject::connect(&put_away_, &QTimer::timeout, &put_away_, [this] { put_own_icon_away(); });
    }

    tray_notifier(const tray_notifier&) = delete;
    tray_notifier& operator=(const tray_notifier&) = delete;
    ~tray_notifier() override { put_own_icon_away(); }

    void show(const failure_notice& notice) override {
        if (icon_.isNull()) {
            own_icon_ = new QSystemTrayIcon(program_icon(), parent_);
            own_icon_->setToolTip(QStringLiteral("Telmaris"));
            QObject::connect(own_icon_, &QSystemTrayIcon::messageClicked, own_icon_,
                             &QObject::deleteLater);
            icon_ = own_icon_;
        }
        icon_->show();
        icon_->showMessage(QString::fromStdString(notice.title),
                           QString::fromStdString(notice.body), QSystemTrayIcon::Warning,
                           static_cast<int>(balloon_time_.count()));
        if (icon_ == own_icon_) {
            put_away_.start();
        }
    }

    void use_tray_icon(QSystemTrayIcon* icon) override {
        // One icon in the tray: a notice shown before the tray icon came leaves none behind.
        delete own_icon_;
        icon_ = icon;
    }

private:
    // Only the balloon's own icon: it has no menu, and a hidden Monitor keeps none in the tray.
    void put_own_icon_away() { delete own_icon_; }

    QObject* parent_;
    std::chrono::milliseconds balloon_time_;
    QTimer put_away_;
    QPointer<QSystemTrayIcon> icon_;
    QPointer<QSystemTrayIcon> own_icon_;
};

} // namespace

std::unique_ptr<desktop_notifier> make_system_notifier(QObject* parent,
                                                       std::chrono::milliseconds balloon_time) {
    return std::make_unique<tray_notifier>(parent, balloon_time);
}

} // namespace telmaris::monitor
