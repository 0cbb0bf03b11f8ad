// Copies folder SOURCE under DEST as the runner does, with one job, and waits for it to end.
// With DAY (dd.mm.yyyy) the copy is dated; with LINK_FROM too, it links to that earlier copy.
#include "jobs/job_files.h"
#include "jobs/job_starter.h"
#include "platform/file_ops.h"
#include "taskstore/calendar_date.h"
#include "taskstore/copy_commands.h"

#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>

using namespace telmaris;

int main(int argc, char** argv) {
    const std::optional<taskstore::calendar_date> day =
        argc >= 5 ? taskstore::parse_real_date(argv[4]) : std::nullopt;
    if (argc < 4 || argc > 6 || (argc >= 5 && !day)) {
        std::fputs("usage: copy_job_bench SOURCE DEST PROGRAM_FOLDER [DAY [LINK_FROM]]\n", stderr);
        return 2;
    }
    taskstore::task_item item;
    item.kind = 2;
    item.source = argv[1];
    item.dest1 = argv[2];
    item.add_date1 = day ? 1 : 0;
    auto job = taskstore::build_copy_commands(item, 1, "rar",
                                              day.value_or(taskstore::calendar_date{2021, 4, 8}),
                                              platform::native_profile(), jobs::new_job_id());
    if (argc == 6) {
        job->link_from = argv[5];
    }
    jobs::system_job_starter starter(argv[3]);
    starter.start(*job);
    const std::filesystem::path outcome_file = jobs::outcome_path(starter.jobs_folder(), job->id);
    std::optional<jobs::job_outcome> outcome;
    // A short poll keeps the time the job's end goes unnoticed well under the measured time.
    while (!(outcome = jobs::parse_outcome(platform::read_text_file(outcome_file).text))) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return outcome->state == jobs::job_state::succeeded ? 0 : 1;
}
