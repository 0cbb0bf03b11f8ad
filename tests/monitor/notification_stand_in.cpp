// A stand-in for the desktop's notification service on a private session bus: it writes each
// notification it is sent to the file named by its one argument, a summary and a body per line.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QFile>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class notification_stand_in : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit notification_stand_in(QString out) : out_(std::move(out)) {}

public Q_SLOTS:
    uint Notify(const QString& /*app_name*/, uint /*replaces_id*/, const QString& /*app_icon*/,
                const QString& summary, const QString& body, const QStringList& /*actions*/,
                const QVariantMap& /*hints*/, int /*expire_timeout*/) {
        QFile file(out_);
        if (file.open(QIODevice::Append)) {
            file.write((summary + QLatin1Char('|') +
                        QString(body).replace(QLatin1Char('\n'), QLatin1Char('|')) +
                        QLatin1Char('\n'))
                           .toUtf8());
        }
        return ++sent_;
    }

private:
    QString out_;
    uint sent_ = 0;
};

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        return 2;
    }
    notification_stand_in service(QString::fromLocal8Bit(argv[1]));
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service,
                            QDBusConnection::ExportAllSlots) ||
        !bus.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
        return 1;
    }
    return QCoreApplication::exec();
}

#include "notification_stand_in.moc"
