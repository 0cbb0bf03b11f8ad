/*
 * Finds out whether a tray exists from two independent sources, the session bus and the X
 * selection, and reports one combined answer. Bus signals lead to ask_for_host, whose reply sets
 * has_host_; a timer leads to show_presence, which asks the X selection anew. Both paths end in
 * show_presence, the one place that calls set_present. Replies and timer ticks arrive through the
 * event loop, so the thread must run one.
 */
#include "monitor/tray_watch.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QString>
#include <QTimer>
#include <cstdlib>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace telmaris::monitor {
namespace {

// This name is used both as the service and as the interface of its signal and property.
const QString watcher_service = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcher_path = QStringLiteral("/StatusNotifierWatcher");

/// The XEmbed tray's selection on the display's default screen, asked on a connection of our own
/// so that Qt's is left as it is. A selection's new owner is told to nobody but the old one, so
/// its owner is asked once a second.
class x_tray_selection {
public:
    // A null display name means the one in DISPLAY; xcb_connect also writes the default screen's
    // number into screen_.
    x_tray_selection() : connection_(xcb_connect(nullptr, &screen_)) {
        // On failure atom_ stays XCB_ATOM_NONE, so owned() answers false. The connection object is
        // never null and is still released by the destructor.
        if (xcb_connection_has_error(connection_) != 0) {
            return;
        }
        // The selection's name ends in the screen number: screen 0 gives _NET_SYSTEM_TRAY_S0.
        const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen_);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_,
            xcb_intern_atom(connection_, 0, static_cast<uint16_t>(name.size()), name.c_str()),
            nullptr);
        if (reply != nullptr) {
            atom_ = reply->atom;
            std::free(reply);
        }
    }
    ~x_tray_selection() { xcb_disconnect(connection_); }
    // A copy would disconnect the same connection twice.
    x_tray_selection(const x_tray_selection&) = delete;
    x_tray_selection& operator=(const x_tray_selection&) = delete;

    bool owned() const {
        if (atom_ == XCB_ATOM_NONE || xcb_connection_has_error(connection_) != 0) {
            return false;
        }
        // Waits for the X server's answer, so each call costs a round trip on the calling thread.
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, atom_), nullptr);
        const bool owned = reply != nullptr && reply->owner != XCB_WINDOW_NONE;
        // The reply is the caller's to free; free takes a null one too.
        std::free(reply);
        return owned;
    }

private:
    // Has to stay declared before connection_: members are initialised in this order, and the 0
    // would otherwise overwrite the number xcb_connect wrote.
    int screen_ = 0;
    xcb_connection_t* connection_;
    xcb_atom_t atom_ = XCB_ATOM_NONE;
};

/// A tray is there when a status notifier watcher with a host is on the session bus (what Qt
/// asks before it shows an icon through D-Bus) or when an X tray holds its selection.
class desktop_tray final : public tray_watch {
    Q_OBJECT

public:
    explicit desktop_tray(QObject* parent)
        : tray_watch(parent), bus_(QDBusConnection::sessionBus()),
          watcher_(watcher_service, bus_, QDBusServiceWatcher::WatchForOwnerChange) {
        // Only Qt's X11 platform gets the X source; elsewhere x_tray_ stays null and the timer
        // never starts.
        if (QGuiApplication::platformName() == QLatin1String("xcb")) {
            x_tray_ = std::make_unique<x_tray_selection>();
            connect(&x_poll_, &QTimer::timeout, this, &desktop_tray::show_presence);
            x_poll_.start(1000);
        }
        if (bus_.isConnected()) {
            connect(&watcher_, &QDBusServiceWatcher::serviceRegistered, this,
                    &desktop_tray::ask_for_host);
            connect(&watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this] {
                // The host was known only through the watcher, so it goes with it.
                has_host_ = false;
                show_presence();
            });
            // Connecting to a bus signal takes the slot by name, so ask_for_host must remain a
            // slot with this signature.
            bus_.connect(watcher_service, watcher_path, watcher_service,
                         QStringLiteral("StatusNotifierHostRegistered"), this,
                         SLOT(ask_for_host()));
            // A watcher that was already running sends no registration signal, so it is asked now,
            // after the connections are in place.
            if (bus_.interface()->isServiceRegistered(watcher_service)) {
                ask_for_host();
            }
        }
        show_presence();
    }

private Q_SLOTS:
    void ask_for_host() {
        QDBusMessage message = QDBusMessage::createMethodCall(
            watcher_service, watcher_path, QStringLiteral("org.freedesktop.DBus.Properties"),
            QStringLiteral("Get"));
        message.setArguments({watcher_service, QStringLiteral("IsStatusNotifierHostRegistered")});
        // Asked without waiting, so a slow bus does not hold up the window; has_host_ keeps its
        // old value until the reply comes.
        auto* pending = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
        connect(pending, &QDBusPendingCallWatcher::finished, this,
                [this](QDBusPendingCallWatcher* call) {
                    const QDBusPendingReply<QDBusVariant> reply = *call;
                    // An error reply counts as no host.
                    has_host_ = reply.isValid() && reply.value().variant().toBool();
                    show_presence();
                    // Deleted later, because the call object is still sending its signal here.
                    call->deleteLater();
                });
    }

private:
    void show_presence() {
        if (x_tray_) {
            x_owned_ = x_tray_->owned();
        }
        // Either source is enough. set_present ignores a repeated answer, so the poll each second
        // emits nothing while the tray stays as it is.
        set_present(has_host_ || x_owned_);
    }

    // Declared before watcher_, which is constructed from it.
    QDBusConnection bus_;
    QDBusServiceWatcher watcher_;
    bool has_host_ = false;
    std::unique_ptr<x_tray_selection> x_tray_;
    QTimer x_poll_;
    bool x_owned_ = false;
};

} // namespace

std::unique_ptr<tray_watch> make_tray_watch(QObject* parent) {
    return std::make_unique<desktop_tray>(parent);
}

} // namespace telmaris::monitor

#include "tray_watch_posix.moc"
