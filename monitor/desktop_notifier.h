#pragma once

#include "monitor/failure_notices.h"

#include <chrono>
#include <memory>

class QObject;
class QSystemTrayIcon;

namespace telmaris::monitor {

/// Shows a notification on the desktop, even with the window hidden. A seam, so that tests see
/// what would be shown.
class desktop_notifier {
public:
    virtual ~desktop_notifier() = default;
    /// Returns at once; a desktop without a notification service shows nothing and never blocks.
    virtual void show(const failure_notice& notice) = 0;
    /// Monitor's tray icon now shows: a notifier that speaks through the tray uses it from now
    /// on rather than an icon of its own.
    virtual void use_tray_icon(QSystemTrayIcon* /*icon*/) {}
};

/// The system's own: the desktop's notification service on Linux, a tray balloon on Windows. With
/// no tray icon of Monitor's to speak through (its window hidden), the balloon's icon shows for
/// `balloon_time` and then goes, so that no icon without a menu stays in the tray.
std::unique_ptr<desktop_notifier>
make_system_notifier(QObject* parent,
                     std::chrono::milliseconds balloon_time = std::chrono::seconds(10));

} // namespace telmaris::monitor
