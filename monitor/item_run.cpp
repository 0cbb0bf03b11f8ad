/*
 * Starts the copies of one task item and, once a job has ended with success, credits its copy to
 * the item's count and to the ledger. start_item_run hands start_item_copies two callbacks: one
 * turns down a job whose copy path another copy holds, the other completes the job's settings.
 * credit_copy finds the item again, checks the copy path, and then replaces a record, thins by
 * rule, rotates or just counts. The ledger is changed in memory here, so the copies returned must
 * be deleted only after the caller has written it.
 */
#include "monitor/item_run.h"

#include "jobs/copy_names.h"
#include "monitor/copy_names.h"
#include "platform/file_ops.h"
#include "taskstore/destination.h"
#include "taskstore/item_copies.h"
#include "taskstore/leave_out_options.h"
#include "taskstore/previous_copy.h"
#include "taskstore/thinned_destinations.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

namespace telmaris::monitor {
namespace {

// The count stops at 32767. One step more would wrap it to -32768, and the test `keep < made` in
// credit_copy would then no longer rotate.
void count_one_more(std::int16_t& made) {
    if (made < std::numeric_limits<std::int16_t>::max()) {
        ++made;
    }
}

// job.destination picks the one folder compared, so a folder moved from destination 1 to 2 no
// longer matches the job.
bool copied_by(taskstore::task_item& item, const jobs::copy_job& job) {
    return item.source == job.source &&
           taskstore::destination_of(item, job.destination).path == job.destination_folder;
}

// The item a job copied, by what it is: its index may have changed when the task was saved
// while the job ran. 0 when no item has that source and destination any more.
int item_of(taskstore::task_table& table, const jobs::copy_job& job) {
    const int count = table.item_count();
    // The job's own index goes first: of two items with the same source and destination, the one
    // it was started for gets the credit. If item 1 was removed meanwhile, a job of item 3 is
    // found by the search below at 2.
    if (job.item >= 1 && job.item <= count && copied_by(table.item(job.item), job)) {
        return job.item;
    }
    for (int k = 1; k <= count; ++k) {
        if (copied_by(table.item(k), job)) {
            return k;
        }
    }
    return 0;
}

// Two copies under one path would mix their files, and the ledger would name one path for both.
std::optional<jobs::failure_reason> shared_path(const jobs::copy_job& job,
                                                const taskstore::copy_ledger* recorded,
                                                const std::vector<jobs::copy_job>& running) {
    // A running copy blocks the path even when it belongs to the same item and destination, unlike
    // a ledger record below.
    for (const jobs::copy_job& other : running) {
        if (may_name(other.copy_path, job.final_name) &&
            same_copy_path(other.copy_path, job.copy_path)) {
            return jobs::failure_reason{jobs::reason_kind::copy_path_busy,
                                        {{"path", job.copy_path}},
                                        "the copy path " + job.copy_path +
                                            " is being written by another copy now"};
        }
    }
    if (recorded == nullptr) {
        return std::nullopt;
    }
    for (const taskstore::ledger_record& record : *recorded) {
        // A record of the same item and destination is no obstacle: the copy is made again under
        // its own name, and credit_copy later replaces that record.
        if ((record.item != job.item || record.destination != job.destination) &&
            may_name(record.path, job.final_name) && same_copy_path(record.path, job.copy_path)) {
            const std::string item = std::to_string(record.item);
            const std::string destination = std::to_string(record.destination);
            return jobs::failure_reason{
                jobs::reason_kind::copy_path_recorded,
                {{"path", job.copy_path}, {"item", item}, {"destination", destination}},
                "the copy path " + job.copy_path + " is the recorded copy of item " + item +
                    ", destination " + destination};
        }
    }
    return std::nullopt;
}

// The records of `item`'s destination `d` that `rule` no longer keeps, taken out of `ledger` with
// the copies that may be deleted; nothing at all when the clock went back or one is in use.
std::vector<thinned_copy>
thin_records(taskstore::copy_ledger& ledger, const taskstore::task_item& item, int index, int d,
             const taskstore::thinning_rule& rule, taskstore::calendar_date today,
             const std::vector<std::string>& paths_in_use, platform::platform_profile profile) {
    // places, days and fates run in step: with this destination's records at ledger places 1, 4
    // and 6, days[2] and fates[2] speak of ledger[6].
    std::vector<std::size_t> places;
    std::vector<std::optional<taskstore::calendar_date>> days;
    for (std::size_t k = 0; k < ledger.size(); ++k) {
        const taskstore::ledger_record& record = ledger[k];
        if (record.item != index || record.destination != d) {
            continue;
        }
        const std::string name = platform::path_text(platform::to_path(record.path).filename());
        const std::optional<jobs::read_copy_name> read =
            taskstore::read_copy_name_of(item, d, name, profile);
        // A name that gives no day still gets its entry, left empty, or the later fates would
        // point at the wrong records.
        std::optional<taskstore::calendar_date> day;
        if (read && read->day) {
            day = taskstore::calendar_date_of(*read->day);
            if (*day > today) {
                return {}; // a clock set back would make today's copies look the oldest
            }
        }
        places.push_back(k);
        days.push_back(day);
    }
    const std::vector<taskstore::copy_fate> fates = taskstore::thin_copies(days, rule);
    std::vector<std::size_t> going;
    for (std::size_t k = 0; k < fates.size(); ++k) {
        if (fates[k].what != taskstore::copy_fate::kind::removed) {
            continue;
        }
        const std::string& path = ledger[places[k]].path;
        // One copy in use calls off the whole thinning. The ledger is untouched up to here, so the
        // early returns leave every record in it.
        if (std::any_of(paths_in_use.begin(), paths_in_use.end(),
                        [&](const std::string& other) { return same_copy_path(other, path); })) {
            return {};
        }
        going.push_back(k);
    }
    std::vector<thinned_copy> thinned;
    std::vector<std::string> paths;
    // Erased from the back, so that the places still to come stay right: of places 2 and 5,
    // erasing 2 first would move the other to 4.
    for (auto k = going.rbegin(); k != going.rend(); ++k) {
        paths.push_back(std::move(ledger[places[*k]].path));
        ledger.erase(ledger.begin() + static_cast<std::ptrdiff_t>(places[*k]));
    }
    const std::string& folder = taskstore::destination_of(item, d).path;
    // A second pass, because deletable_copy is given the ledger and must see it without any of the
    // records that go. paths was filled back to front, hence the index counted from rbegin. A path
    // it turns down has left the ledger but is not returned for deletion.
    for (auto k = going.rbegin(); k != going.rend(); ++k) {
        const std::string& path = paths[static_cast<std::size_t>(k - going.rbegin())];
        if (std::optional<old_copy> copy = deletable_copy(path, folder, paths_in_use, ledger)) {
            thinned.push_back({std::move(*copy), *fates[*k].no_longer, rule});
        }
    }
    std::reverse(thinned.begin(), thinned.end()); // oldest first, as the ledger held them
    return thinned;
}

} // namespace

std::vector<taskstore::started_copy>
start_item_run(taskstore::task_table& table, int index, taskstore::calendar_date today,
               jobs::job_starter& starter, const taskstore::run_journal& journal,
               platform::platform_profile profile, const taskstore::copy_ledger* recorded,
               const std::vector<jobs::copy_job>& running, const taskstore::options& options,
               int only, bool unreachable_told) {
    taskstore::task_item& item = table.item(index);
    for (const int d : {1, 2}) {
        taskstore::destination dest = taskstore::destination_of(item, d);
        // A keep count lowered since the last run takes effect here: made 5 with keep 3 becomes 3,
        // so the next credit makes it 4 and rotates one copy out. Both destinations are adjusted,
        // even when `only` starts one.
        dest.made = std::min(dest.made, dest.keep);
    }
    std::vector<jobs::copy_job> started_now;
    const auto refuse = [&](const jobs::copy_job& job) -> std::optional<jobs::failure_reason> {
        std::optional<jobs::failure_reason> why = shared_path(job, recorded, running);
        if (!why) {
            // Checks the job against those accepted earlier in this same run, which `running` does
            // not hold: two destinations giving one path would otherwise both start. The ledger
            // was searched just above, hence the null.
            why = shared_path(job, nullptr, started_now);
        }
        if (!why) {
            started_now.push_back(job);
        }
        return why;
    };
    const auto link = [&](jobs::copy_job& job) {
        job.unreachable_told = unreachable_told;
        taskstore::give_leave_out(job, options, profile);
        if (recorded != nullptr) {
            taskstore::link_to_previous_copy(job, item, index, options, *recorded, journal.folder(),
                                             profile);
        }
    };
    return taskstore::start_item_copies(item, {jobs::job_origin::monitor, index},
                                        jobs::archive_token, today, profile, starter, journal,
                                        refuse, only, link);
}

credit credit_copy(taskstore::task_table& table, const jobs::copy_job& ended,
                   const std::vector<std::string>& paths_in_use, taskstore::copy_ledger* ledger,
                   platform::platform_profile profile, const thinning_context& thinning) {
    const int index = item_of(table, ended);
    // No item has the job's source and destination any more: nothing is counted, and no refusal is
    // given.
    if (index == 0) {
        return {};
    }
    taskstore::task_item& item = table.item(index);
    // Comes before any change to the count or the ledger, so a refused job leaves both as they
    // were.
    if (std::optional<std::string> why =
            not_a_copy_of(item, ended.destination, ended.copy_path, profile)) {
        return {false, std::nullopt, std::move(why), {}};
    }
    taskstore::destination dest = taskstore::destination_of(item, ended.destination);
    // A thinned destination records its copies whatever its count or keep-all box say.
    const std::optional<taskstore::thinning_rule> rule =
        thinning.options == nullptr
            ? std::nullopt
            : taskstore::thinning_of(*thinning.options, item, ended.destination, profile);
    if ((rule || !dest.keeps_all()) && ledger != nullptr) {
        // A copy made again under the same name took the old one's place: it takes its record
        // too, so that the count is of copies that stand apart.
        const auto replaced = std::find_if(ledger->begin(), ledger->end(), [&](const auto& record) {
            return record.item == index && record.destination == ended.destination &&
                   same_copy_path(record.path, ended.copy_path);
        });
        // The count is not raised and nothing is rotated or thinned, since the number of copies is
        // the same. The record moves to the end, where the newest stand, so that it is not taken
        // for the oldest.
        if (replaced != ledger->end()) {
            ledger->erase(replaced);
            ledger->push_back({index, ended.destination, ended.copy_path});
            return {true, std::nullopt, std::nullopt, {}};
        }
    }
    count_one_more(dest.made);
    if (rule) {
        if (ledger == nullptr) {
            return {};
        }
        // Recorded before thinning, so that the rule weighs the new copy along with the older
        // ones.
        ledger->push_back({index, ended.destination, ended.copy_path});
        credit result{true, std::nullopt, std::nullopt, {}};
        if (thinning.may_thin) {
            result.thinned = thin_records(*ledger, item, index, ended.destination, *rule,
                                          thinning.today, paths_in_use, profile);
        }
        const auto recorded = std::count_if(ledger->begin(), ledger->end(), [&](const auto& r) {
            return r.item == index && r.destination == ended.destination;
        });
        // The count is taken from the ledger instead of the step above: seven records left after
        // thinning give 7, whatever it was before.
        dest.made = static_cast<std::int16_t>(
            std::min<std::ptrdiff_t>(recorded, std::numeric_limits<std::int16_t>::max()));
        return result;
    }
    if (dest.keeps_all()) {
        return {};
    }
    // With keep 3 and made 3, the credit makes 4, so one copy goes and the count returns to 3.
    // This happens even without a ledger, where no copy is rotated out.
    const bool rotate = dest.keep < dest.made;
    if (rotate) {
        dest.made = dest.keep;
    }
    if (ledger == nullptr) {
        return {};
    }
    credit result{true, std::nullopt, std::nullopt, {}};
    // Rotation runs before the new copy is recorded, so that the new one cannot be the one picked.
    if (rotate) {
        result.old_copy = rotate_copies(*ledger, index, ended.destination, dest.path, paths_in_use);
    }
    ledger->push_back({index, ended.destination, ended.copy_path});
    return result;
}

} // namespace telmaris::monitor
