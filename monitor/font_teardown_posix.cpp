#include "monitor/font_teardown.h"

#include <fontconfig/fontconfig.h>

namespace telmaris::monitor {

void skip_font_teardown() {
    // An empty configuration, built from no file, becomes the one the teardown frees; one read
    // for a message box shown before is freed now instead.
    FcConfig* empty = FcConfigCreate();
    if (empty == nullptr) {
        return;
    }
    FcConfigSetCurrent(empty);
    FcConfigDestroy(empty);
}

} // namespace telmaris::monitor
