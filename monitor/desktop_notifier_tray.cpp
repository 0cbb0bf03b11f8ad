#include "monitor/desktop_notifier.h"
#include "resources/program_icon.h"

#include <QString>
#include <QSystemTrayIcon>

namespace telmaris::monitor {
namespace {

// A tray icon of its own, made at the first notification, so that a runner with nothing to tell
// shows nothing in the tray.
class tray_notifier final : public desktop_notifier {
public:
    explicit tray_notifier(QObject* parent) : parent_(parent) {}

    void show(const failure_notice& notice) override {
        if (icon_ == nullptr) {
            icon_ = new QSystemTrayIcon(program_icon(), parent_);
            icon_->setToolTip(QStringLiteral("Telmaris"));
        }
        icon_->show();
        icon_->showMessage(QString::fromStdString(notice.title),
                           QString::fromStdString(notice.body), QSystemTrayIcon::Warning);
    }

private:
    QObject* parent_;
    QSystemTrayIcon* icon_ = nullptr;
};

} // namespace

std::unique_ptr<desktop_notifier> make_system_notifier(QObject* parent) {
    return std::make_unique<tray_notifier>(parent);
}

} // namespace telmaris::monitor
