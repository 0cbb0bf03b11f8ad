#include "monitor/desktop_notifier.h"
#include "resources/program_icon.h"

#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

namespace telmaris::monitor {
namespace {

// Monitor's tray icon when it shows; else an icon of its own, made at the first notification, so
// that a runner with nothing to tell shows nothing in the tray.
class tray_notifier final : public desktop_notifier {
public:
    explicit tray_notifier(QObject* parent) : parent_(parent) {}

    void show(const failure_notice& notice) override {
        if (icon_.isNull()) {
            own_icon_ = new QSystemTrayIcon(program_icon(), parent_);
            own_icon_->setToolTip(QStringLiteral("Telmaris"));
            icon_ = own_icon_;
        }
        icon_->show();
        icon_->showMessage(QString::fromStdString(notice.title),
                           QString::fromStdString(notice.body), QSystemTrayIcon::Warning);
    }

    void use_tray_icon(QSystemTrayIcon* icon) override {
        // One icon in the tray: a notice shown before the tray icon came leaves none behind.
        delete own_icon_;
        icon_ = icon;
    }

private:
    QObject* parent_;
    QPointer<QSystemTrayIcon> icon_;
    QPointer<QSystemTrayIcon> own_icon_;
};

} // namespace

std::unique_ptr<desktop_notifier> make_system_notifier(QObject* parent) {
    return std::make_unique<tray_notifier>(parent);
}

} // namespace telmaris::monitor
