// A stand-in for the desktop's tray on a private session bus: a status notifier watcher with a
// host, so that Qt shows tray icons through it. It keeps the service name of every item
// registered, in the order they came, as its RegisteredStatusNotifierItems.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <QStringList>

class status_notifier_watcher_stand_in : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ host_registered)
    Q_PROPERTY(int ProtocolVersion READ protocol_version)

public:
    QStringList items() const { return items_; }
    static bool host_registered() { return true; }
    static int protocol_version() { return 0; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service) {
        items_.append(service);
        Q_EMIT StatusNotifierItemRegistered(service);
    }
    void RegisterStatusNotifierHost(const QString& /*service*/) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    QStringList items_;
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    status_notifier_watcher_stand_in watcher;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher,
                            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                QDBusConnection::ExportAllProperties) ||
        !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        return 1;
    }
    return QCoreApplication::exec();
}

#include "status_notifier_watcher_stand_in.moc"
