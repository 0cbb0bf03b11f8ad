#include "monitor/tray_watch.h"

namespace telmaris::monitor {
namespace {

// Windows always has a taskbar to put the icon in, and Qt adds its icons again itself when
// Explorer makes the taskbar anew (its "TaskbarCreated" message).
class taskbar_tray final : public tray_watch {
public:
    explicit taskbar_tray(QObject* parent) : tray_watch(parent) { set_present(true); }
};

} // namespace

std::unique_ptr<tray_watch> make_tray_watch(QObject* parent) {
    return std::make_unique<taskbar_tray>(parent);
}

} // namespace telmaris::monitor
