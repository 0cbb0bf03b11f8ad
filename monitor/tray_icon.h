#pragma once

#include "monitor/monitor_session.h"

#include <QIcon>
#include <QObject>
#include <array>
#include <memory>

class QAction;
class QEvent;
class QMenu;
class QSystemTrayIcon;
class QWidget;

namespace telmaris::monitor {

/// Monitor in the tray while its window shows: an icon for idle, copying and a failed last copy,
/// the status as its tooltip, and a menu that opens the window, re-reads the task and ends the
/// program. A minimised window hides here, out of the taskbar, until it is opened again.
class tray_icon final : public QObject {
    Q_OBJECT

public:
    /// The tray icon over `session` and `window`, shown; nothing when the desktop has no tray.
    static std::unique_ptr<tray_icon> make_if_available(monitor_session& session, QWidget& window);

    tray_icon(monitor_session& session, QWidget& window);
    ~tray_icon() override;

    QSystemTrayIcon* system_icon() const { return icon_; }

    QAction* open_action;
    QAction* reread_action;
    QAction* stop_action;
    QAction* end_action;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show_status();
    /// Shows the window where it was, in front.
    void open_window();

    monitor_session& session_;
    QWidget& window_;
    /// A menu is a widget, so it cannot be a child of this object: it is owned here.
    std::unique_ptr<QMenu> menu_;
    QSystemTrayIcon* icon_;
    /// One icon for each run_state, drawn once.
    std::array<QIcon, 3> state_icons_;
};

} // namespace telmaris::monitor
