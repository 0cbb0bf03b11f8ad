#include "platform/entry_move.h"

#include <windows.h>

namespace telmaris::platform {

bool move_entry_no_replace(const std::filesystem::path& from, const std::filesystem::path& to) {
    // Without MOVEFILE_REPLACE_EXISTING a name that is there already fails the move.
    return ::MoveFileExW(from.c_str(), to.c_str(), 0) != 0;
}

} // namespace telmaris::platform
