#include "monitor/item_run.h"

#include "monitor/rotation.h"
#include "taskstore/copy_commands.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <limits>

namespace telmaris::monitor {
namespace {

// The monitor's archive token: an archive command naming "rar" gets ".rar".
constexpr const char* archive_token = "rar";

struct destination_fields {
    const std::string& folder;
    std::int16_t& made;
    std::int16_t keep;
    bool keep_all;
};

destination_fields fields_of(taskstore::task_item& item, int d) {
    if (d == 1) {
        return {item.dest1, item.made1, item.keep1, item.keep_all1 == 1};
    }
    return {item.dest2, item.made2, item.keep2, item.keep_all2 == 1};
}

void count_one_more(std::int16_t& made) {
    if (made < std::numeric_limits<std::int16_t>::max()) {
        ++made;
    }
}

bool copied_by(taskstore::task_item& item, const pending_job& job) {
    return item.source == job.source &&
           fields_of(item, job.destination_number).folder == job.destination;
}

// The item a job copied, by what it is: its index may have changed when the task was saved
// while the job ran. 0 when no item has that source and destination any more.
int item_of(taskstore::task_table& table, const pending_job& job) {
    const int count = std::min<int>(table.kolvo, taskstore::max_items);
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
    std::vector<pending_job> started;
    for (int d = 1; d <= 2; ++d) {
        destination_fields dest = fields_of(item, d);
        if (dest.keep < dest.made) {
            dest.made = dest.keep;
        }
        if (d == 2 && dest.folder.empty()) {
            continue;
        }
        const std::optional<taskstore::copy_plan> plan =
            taskstore::build_copy_commands(item, d, archive_token, today, profile);
        if (!plan) {
            continue;
        }
        try {
            std::unique_ptr<platform::job> job = starter.start(plan->commands);
            if (job) {
                started.push_back(
                    {index, d, item.source, dest.folder, plan->copy_path, std::move(job)});
            }
        } catch (const std::exception&) {
            // A job that cannot be started is a failed copy: nothing is counted or recorded.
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
    destination_fields dest = fields_of(item, ended.destination_number);
    count_one_more(dest.made);
    if (dest.keep_all) {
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
            rotate_copies(*ledger, index, ended.destination_number, dest.folder, paths_in_use);
    }
    ledger->push_back({index, ended.destination_number, ended.copy_path});
    return result;
}

} // namespace telmaris::monitor
