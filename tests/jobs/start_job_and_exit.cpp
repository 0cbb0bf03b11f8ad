// Starts the copy of folder SOURCE into DEST as one job whose command first waits for the file
// GO, then exits at once: the job has to finish on its own. Its files go to PROGRAM's jobs folder.
#include "jobs/job_files.h"
#include "jobs/job_starter.h"
#include "taskstore/copy_commands.h"

#include <cstdio>
#include <utility>
#include <vector>

using namespace telmaris;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fputs("usage: start_job_and_exit GO SOURCE DEST PROGRAM\n", stderr);
        return 2;
    }
    taskstore::task_item item;
    item.kind = 2;
    item.source = argv[2];
    item.dest1 = argv[3];
    auto job = taskstore::build_copy_commands(
        item, 1, "rar", {2021, 4, 8}, platform::platform_profile::posix, jobs::new_job_id());
    const std::string copy =
        "go=$1; shift; while [ ! -e \"$go\" ]; do sleep 0.01; done; exec \"$@\"";
    std::vector<std::string> args = {"sh", "-c", copy, "sh", argv[1]};
    args.insert(args.end(), job->commands.front().args.begin(), job->commands.front().args.end());
    job->commands.front().args = std::move(args);
    jobs::system_job_starter starter(argv[4]);
    starter.start(*job);
    // Its runner still at work, so the job outlives this program.
    return std::filesystem::exists(jobs::outcome_path(starter.jobs_folder(), job->id)) ? 1 : 0;
}
