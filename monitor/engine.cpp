#include "monitor/engine.h"

#include "monitor/item_run.h"
#include "monitor/rotation.h"
#include "monitor/schedule.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/task_file_error.h"
#include "taskstore/task_files.h"
#include "taskstore/task_lock.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace telmaris::monitor {

engine::engine(std::filesystem::path folder, const taskstore::clock& clock,
               platform::job_starter& starter, platform::platform_profile profile)
    : folder_(std::move(folder)), clock_(clock), starter_(starter), profile_(profile) {}

void engine::load() {
    const auto lock = taskstore::lock_task_files(folder_);
    const taskstore::task_snapshot read = taskstore::take_snapshot(folder_);
    taskstore::load_task(folder_, table_);
    seen_ = read;
}

bool engine::reread() {
    const auto lock = taskstore::lock_task_files(folder_);
    return lock && load_over_copy();
}

bool engine::load_over_copy() {
    // Loaded over a copy, so that items are overwritten in place as a load does, yet a failed
    // read leaves the task that was running.
    taskstore::task_table fresh = table_;
    const taskstore::task_snapshot read = taskstore::take_snapshot(folder_);
    try {
        taskstore::load_task(folder_, fresh);
    } catch (const taskstore::task_file_error&) {
        return false;
    }
    table_ = std::move(fresh);
    seen_ = read;
    return true;
}

bool engine::take_in_changes() {
    return (seen_ && taskstore::take_snapshot(folder_) == *seen_) || load_over_copy();
}

bool engine::in_step_with_files(const std::function<void()>& work) {
    // Held from the look at the files to the last write, so that no save falls in between.
    const auto lock = taskstore::lock_task_files(folder_);
    if (!lock || !take_in_changes()) {
        return false;
    }
    work();
    return true;
}

tick_result engine::tick(const std::function<void()>& before_first_run) {
    tick_result result;
    const bool in_step = in_step_with_files([&] { run_due_items(result, before_first_run); });
    // Copies that ended at once are credited together, with one ledger rewrite.
    poll_jobs();
    // A run-once task that could not be read has not been copied: the program stays for a
    // later tick or a re-read rather than end as if it had done its work.
    result.end_program = in_step && table_.runs_once();
    return result;
}

void engine::run_due_items(tick_result& result, const std::function<void()>& before_first_run) {
    const bool run_once = table_.runs_once();
    const tick_minute minute = minute_now(clock_);
    for (int j = 1; j <= table_.item_count(); ++j) {
        if (!run_once && !take_if_due(table_.item(j), minute).due) {
            continue;
        }
        if (result.items_run == 0 && before_first_run) {
            before_first_run();
        }
        run_item(j);
        ++result.items_run;
    }
}

void engine::poll_jobs() {
    ended_jobs ended = take_ended_jobs();
    if (ended.count == 0) {
        return;
    }
    // settings.ini is written whenever a watched job ends, even one that changed no count.
    std::vector<std::string> old_copies;
    const bool credited = in_step_with_files([&] {
        old_copies = credit_copies(ended.succeeded);
        write_settings();
    });
    if (!credited) {
        // Credited only to a table in step with the files; until then they wait to be.
        pending_.insert(pending_.end(), std::make_move_iterator(ended.succeeded.begin()),
                        std::make_move_iterator(ended.succeeded.end()));
        return;
    }
    for (const std::string& old_copy : old_copies) {
        delete_copy(old_copy);
    }
}

void engine::run_item(int index) {
    std::vector<pending_job> started =
        start_item_run(table_, index, clock_.today(), starter_, profile_);
    pending_.insert(pending_.end(), std::make_move_iterator(started.begin()),
                    std::make_move_iterator(started.end()));
    write_settings();
}

engine::ended_jobs engine::take_ended_jobs() {
    ended_jobs ended;
    for (std::size_t i = 0; i < pending_.size();) {
        const platform::job_state state = pending_[i].job->poll();
        if (state == platform::job_state::running) {
            ++i;
            continue;
        }
        if (state == platform::job_state::succeeded) {
            ended.succeeded.push_back(std::move(pending_[i]));
        }
        pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
        ++ended.count;
    }
    return ended;
}

std::vector<std::string> engine::credit_copies(const std::vector<pending_job>& succeeded) {
    // No copy that is still being written, or was just made, is ever rotated out.
    std::vector<std::string> in_use;
    for (const std::vector<pending_job>* jobs : {&std::as_const(pending_), &succeeded}) {
        for (const pending_job& job : *jobs) {
            in_use.push_back(job.copy_path);
        }
    }
    // One rewrite of the ledger for all the copies that ended together.
    std::optional<taskstore::copy_ledger> ledger = taskstore::read_ledger(folder_);
    bool recorded = false;
    std::vector<std::string> old_copies;
    for (const pending_job& job : succeeded) {
        credit result = credit_copy(table_, job, in_use, ledger ? &*ledger : nullptr);
        recorded = recorded || result.recorded;
        if (result.old_copy) {
            old_copies.push_back(std::move(*result.old_copy));
        }
    }
    // An old copy goes only once the ledger without it is safely on the disk.
    if (!recorded || !taskstore::write_ledger(folder_, *ledger)) {
        return {};
    }
    return old_copies;
}

void engine::write_settings() {
    const std::string text = taskstore::settings_file_text(table_);
    if (taskstore::write_settings(folder_, table_).ok()) {
        if (seen_) {
            seen_->settings = text;
        }
    }
}

} // namespace telmaris::monitor
