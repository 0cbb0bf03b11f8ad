// Starts the copy of folder SOURCE into DEST, the program's own md and xcopy lines, as one job and
// exits at once, as Config may right after a run-now.
#include "platform/file_ops.h"
#include "platform/process.h"
#include "taskstore/copy_commands.h"

#include <utility>
#include <windows.h>

using namespace telmaris;

int main() {
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words == nullptr || count != 3) {
        return 2;
    }
    taskstore::task_item item;
    item.kind = 2;
    item.source = platform::path_text(words[1]);
    item.dest1 = platform::path_text(words[2]);
    auto plan = taskstore::build_copy_commands(item, 1, "rar", {2021, 4, 8},
                                               platform::platform_profile::windows);
    platform::system_job_starter starter;
    return starter.start(std::move(plan->commands))->poll() == platform::job_state::running ? 0 : 1;
}
