// Starts the copy of folder SOURCE into DEST as one job that first waits for the file GO, then
// exits at once: the job has to finish on its own.
#include "platform/process.h"
#include "taskstore/copy_commands.h"

#include <cstdio>
#include <utility>
#include <vector>

using namespace telmaris;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: start_job_and_exit GO SOURCE DEST\n", stderr);
        return 2;
    }
    taskstore::task_item item;
    item.kind = 2;
    item.source = argv[2];
    item.dest1 = argv[3];
    const auto plan = taskstore::build_copy_commands(item, 1, "rar", {2021, 4, 8},
                                                     platform::platform_profile::posix);
    std::vector<platform::command> commands = {
        {{"sh", "-c", "while [ ! -e \"$1\" ]; do sleep 0.01; done", "sh", argv[1]},
         platform::window_style::hidden}};
    commands.insert(commands.end(), plan->commands.begin(), plan->commands.end());
    platform::system_job_starter starter;
    return starter.start(std::move(commands))->poll() == platform::job_state::running ? 0 : 1;
}
