// Copies folder SOURCE under DEST as the runner does, with one job, and waits for it to end.
#include "platform/file_ops.h"
#include "platform/process.h"
#include "taskstore/copy_commands.h"

#include <chrono>
#include <cstdio>
#include <thread>

using namespace telmaris;

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fputs("usage: copy_job_bench SOURCE DEST PROGRAM_FOLDER\n", stderr);
        return 2;
    }
    taskstore::task_item item;
    item.kind = 2;
    item.source = argv[1];
    item.dest1 = argv[2];
    const auto job = taskstore::build_copy_commands(
        item, 1, "rar", {2021, 4, 8}, platform::platform_profile::posix, platform::new_job_id());
    platform::system_job_starter starter(argv[3]);
    const auto started = starter.start(*job);
    platform::job_state state = platform::job_state::running;
    // A short poll keeps the time the job's end goes unnoticed well under the measured time.
    while ((state = started->poll()) == platform::job_state::running) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return state == platform::job_state::succeeded ? 0 : 1;
}
