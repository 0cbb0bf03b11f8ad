/*
 * Turns each failure notice into one Notify call on the session bus, keeping no state between
 * calls.
 */
#include "monitor/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace telmaris::monitor {
namespace {

// The freedesktop notification service, called without waiting for its answer.
class dbus_notifier final : public desktop_notifier {
public:
    void show(const failure_notice& notice) override {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("/org/freedesktop/Notifications"),
            QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
        // The order and types must match Notify's signature: 0U replaces no earlier notification,
        // so each notice stands by itself, and -1 leaves its expiry to the notification server.
        call << QStringLiteral("Telmaris") << 0U << QStringLiteral("dialog-warning")
             << QString::fromStdString(notice.title) << QString::fromStdString(notice.body)
             << QStringList() << QVariantMap() << -1;
        // Only queues the message, so a call that fails later goes unnoticed here.
        QDBusConnection::sessionBus().send(call);
    }
};

} // namespace

std::unique_ptr<desktop_notifier> make_system_notifier(QObject* /*parent*/,
                                                       std::chrono::milliseconds /*balloon_time*/) {
    return std::make_unique<dbus_notifier>();
}

} // namespace telmaris::monitor
