/*
 * Stores the tray's presence, then signals it, only when it changes.
 */
#include "monitor/tray_watch.h"

namespace telmaris::monitor {

void tray_watch::set_present(bool present) {
    if (present != present_) {
        present_ = present;
        Q_EMIT presence_changed(present);
    }
}

} // namespace telmaris::monitor
