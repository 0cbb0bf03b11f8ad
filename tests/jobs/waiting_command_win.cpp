#include "platform/file_ops.h"
#include "tests/jobs/waiting_command.h"

namespace telmaris::test {

// The blank at the end keeps a switch the runner adds after a folder's command a word apart.
jobs::command waiting_command(const std::filesystem::path& go) {
    return {{'"' + platform::path_text(platform::program_folder() / "wait_for_file.exe") + "\" \"" +
             platform::path_text(go) + "\" "},
            jobs::window_style::hidden};
}

} // namespace telmaris::test
