#include "monitor/item_run.h"

#include "monitor/rotation.h"
#include "taskstore/destination.h"
#include "taskstore/item_copies.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace telmaris::monitor {
namespace {

// The monitor's archive token: an archive command naming "rar" gets ".rar".
constexpr const char* archive_token = "rar";

void count_one_more(std::int16_t& made) {
    if (made < std::numeric_limits<std::int16_t>::max()) {
        ++made;
    }
}

bool copied_by(taskstore::task_item& item, const pending_job& job) {
    return item.source == job.source &&
           taskstore::destination_of(item, job.destination_number).path == job.destination;
}

// The item a job copied, by what it is: its index may have changed when the task was saved
// while the job ran. 0 when no item has that source and destination any more.
int item_of(taskstore::task_table& table, const pending_job& job) {
    const int count = table.item_count();
    if (job.item_index >= 1 && job.item_index <= count &&
        copied_by(table.item(job.item_index), job)) {
        return job.item_index;
    }
    for (int k = 1; k <= count; ++k) {
        if (copied_by(table.item(k), job)) {
            return k;
        }
    }
    return 0;
}

} // namespace

std::vector<pending_job> start_item_run(taskstore::task_table& table, int index,
                                        taskstore::calendar_date today,
                                        platform::job_starter& starter,
                                        platform::platform_profile profile) {
    taskstore::task_item& item = table.item(index);
    for (const int d : {1, 2}) {
        taskstore::destination dest = taskstore::destination_of(item, d);
        dest.made = std::min(dest.made, dest.keep);
    }
    std::vector<pending_job> started;
    for (taskstore::started_copy& copy :
         taskstore::start_item_copies(item, archive_token, today, profile, starter)) {
        // A job that could not be started is a failed copy: nothing is counted or recorded.
        if (copy.job) {
            started.push_back({index, copy.destination, item.source,
                               taskstore::destination_of(item, copy.destination).path,
                               std::move(copy.copy_path), std::move(copy.job)});
        }
    }
    return started;
}

credit credit_copy(taskstore::task_table& table, const pending_job& ended,
                   const std::vector<std::string>& paths_in_use, taskstore::copy_ledger* ledger) {
    const int index = item_of(table, ended);
    if (index == 0) {
        return {};
    }
    taskstore::task_item& item = table.item(index);
    taskstore::destination dest = taskstore::destination_of(item, ended.destination_number);
    count_one_more(dest.made);
    if (dest.keeps_all()) {
        return {};
    }
    const bool rotate = dest.keep < dest.made;
    if (rotate) {
        dest.made = dest.keep;
    }
    if (ledger == nullptr) {
        return {};
    }
    credit result{true, std::nullopt};
    if (rotate) {
        result.old_copy =
            rotate_copies(*ledger, index, ended.destination_number, dest.path, paths_in_use);
    }
    ledger->push_back({index, ended.destination_number, ended.copy_path});
    return result;
}

} // namespace telmaris::monitor
