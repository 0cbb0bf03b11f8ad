#pragma once

#include "monitor/monitor_session.h"
#include "monitor/tray_watch.h"

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>
#include <array>
#include <memory>

class QAction;
class QEvent;
class QMenu;
class QWidget;

namespace telmaris::monitor {

/// Monitor in the tray while its window shows: an icon for idle, copying and a failed last copy,
/// the status as its tooltip, and a menu that opens the window, re-reads the task and ends the
/// program. A minimised window hides here, out of the taskbar, until it is opened again. The icon
/// shows while the desktop has a tray, from whenever one comes; while there is none the window is
/// the way to Monitor.
class tray_icon final : public QObject {
    Q_OBJECT

public:
    tray_icon(monitor_session& session, QWidget& window,
              std::unique_ptr<tray_watch> watch = make_tray_watch());
    ~tray_icon() override;

    /// The icon in the tray; null while the desktop has none.
    QSystemTrayIcon* system_icon() const { return icon_; }

    QAction* open_action;
    QAction* reread_action;
    QAction* stop_action;
    QAction* end_action;

Q_SIGNALS:
    /// The icon was made for a tray that came, or went with it (null).
    void icon_changed(QSystemTrayIcon* icon);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Makes the icon when a tray comes and drops it when the tray goes: Qt docks an icon only
    /// in a tray there when it is shown.
    void follow_tray(bool present);
    void show_status();
    /// Shows the window where it was, in front.
    void open_window();

    monitor_session& session_;
    QWidget& window_;
    /// A menu is a widget, so it cannot be a child of this object: it is owned here.
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<tray_watch> watch_;
    QSystemTrayIcon* icon_ = nullptr;
    /// One icon for each run_state, drawn once.
    std::array<QIcon, 3> state_icons_;
};

} // namespace telmaris::monitor
