#include "monitor/engine.h"

#include "jobs/copy_names.h"
#include "jobs/remote_destination.h"
#include "jobs/running_jobs.h"
#include "monitor/catch_up.h"
#include "monitor/clock_set_back.h"
#include "monitor/intent_log.h"
#include "monitor/item_run.h"
#include "monitor/leftovers.h"
#include "monitor/schedule.h"
#include "platform/file_ops.h"
#include "platform/job_description.h"
#include "platform/local_time.h"
#include "taskstore/catch_up_option.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/destination.h"
#include "taskstore/due_slots.h"
#include "taskstore/journal_clock.h"
#include "taskstore/last_copies.h"
#include "taskstore/once_run.h"
#include "taskstore/options_file.h"
#include "taskstore/outcome_entry.h"
#include "taskstore/overdue.h"
#include "taskstore/schedule_code.h"
#include "taskstore/task_file_error.h"
#include "taskstore/task_file_names.h"
#include "taskstore/task_files.h"
#include "taskstore/task_lock.h"
#include "taskstore/thinned_destinations.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>
#include <utility>

namespace telmaris::monitor {
namespace {

// The local minute of a time in seconds since 1970.
tick_minute minute_at(std::int64_t seconds) {
    const platform::local_time at = platform::local_time_at(seconds);
    const auto two_digits = [](int n) {
        return std::string{char('0' + n / 10), char('0' + n % 10)};
    };
    return {{at.year, at.month, at.day}, two_digits(at.hour) + ':' + two_digits(at.minute)};
}

// A tick later than this after the last one follows a sleep or a clock set forward.
constexpr std::int64_t clock_jump_minutes = 2;

// Less room than the ledger and this is too little to write it whole beside the old one.
constexpr std::uintmax_t minimum_room = 64 * 1024;

file_read read_task_file(const std::filesystem::path& file) {
    platform::text_file read = platform::read_text_file(file);
    if (read.outcome != platform::read_outcome::ok) {
        return {read.outcome != platform::read_outcome::failed, std::nullopt};
    }
    return {true, std::move(read.text)};
}

} // namespace

engine::engine(std::filesystem::path folder, const taskstore::clock& clock,
               jobs::job_starter& starter, platform::platform_profile profile)
    : folder_(std::move(folder)), clock_(clock), starter_(starter), profile_(profile),
      journal_(folder_, clock_) {}

void engine::load() {
    journal_.write({taskstore::journal_event::monitor_started, 0, 0, {}, {}, {}});
    const auto lock = taskstore::lock_task_files(folder_);
    // What the jobs folder names is deleted only when it is of the task's destinations, read
    // apart from the table before the credits are settled; unread, nothing is deleted for it.
    std::optional<taskstore::task_table> task(std::in_place);
    try {
        taskstore::load_task(folder_, *task);
    } catch (const taskstore::task_file_error&) {
        task.reset();
    }
    // Only at start-up, with the lock held, is nobody else half way through these writes.
    if (lock) {
        finish_interrupted_credits(folder_, task ? &*task : nullptr, journal_, starter_);
        remove_leftover_temporaries(folder_);
    }
    // Deletions a kill or a shutdown stopped are finished, in the background again.
    if (task) {
        const std::optional<taskstore::copy_ledger> ledger = taskstore::read_ledger(folder_);
        jobs::restart_stopped_deletions(
            jobs::jobs_folder_of(folder_), starter_, [&](const jobs::deletion_job& deletion) {
                return deletes_in_destination(*task, deletion, ledger, journal_);
            });
    }
    const taskstore::task_snapshot read = taskstore::take_snapshot(folder_);
    try {
        taskstore::load_task(folder_, table_);
    } catch (const taskstore::task_file_error& error) {
        note_unreadable(error.what());
        throw;
    }
    seen_ = read;
    delete_leftovers_set_aside(table_, jobs::jobs_folder_of(folder_), starter_);
    note_read_whole();
    read_options();
}

void engine::read_options() {
    const taskstore::options_read read = taskstore::read_options(folder_);
    journal_.write_all(taskstore::damaged_line_entries(read.found));
    journal_.write_all(taskstore::damaged_thinning_entries(read.found));
    options_ = read.found;
    catch_up_ = taskstore::catch_up_on(options_);
    catch_up_pending_ = true;
    run_dates_unchecked_ = true;
    overdue_stale_ = true;
    if (!catch_up_) {
        waiting_.clear();
        remote_waits_.clear();
    }
}

void engine::note_program_end() const {
    journal_.write({taskstore::journal_event::monitor_ended, 0, 0, {}, {}, {}});
}

void engine::note_unreadable(const std::string& what) {
    if (unreadable_ != what) {
        journal_.write({taskstore::journal_event::task_unreadable, 0, 0, {}, {}, what});
    }
    unreadable_ = what;
}

void engine::note_read_whole() {
    unreadable_.reset();
    if (table_.runs_once()) {
        return;
    }
    for (int j = 1; j <= table_.item_count(); ++j) {
        if (const std::optional<std::string> why = never_due_reason(table_.item(j))) {
            journal_.write(
                {taskstore::journal_event::item_never_runs, j, 0, table_.item(j).source, {}, *why});
        }
    }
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
    } catch (const taskstore::task_file_error& error) {
        note_unreadable(error.what());
        return false;
    }
    table_ = std::move(fresh);
    seen_ = read;
    note_read_whole();
    read_options();
    return true;
}

bool engine::read_changes() {
    return (seen_ && taskstore::take_snapshot(folder_) == *seen_) || load_over_copy();
}

bool engine::with_current_task_files(const std::function<void()>& work) {
    // Held from the look at the files to the last write, so that no save falls in between.
    const auto lock = taskstore::lock_task_files(folder_);
    if (!lock || !read_changes()) {
        return false;
    }
    work();
    return true;
}

tick_result engine::tick() {
    tick_result result;
    std::vector<collected_outcome> outcomes;
    std::optional<credit_plan> done;
    const bool current = with_current_task_files([&] {
        start_due_items(result);
        // Copies ended by now are credited under the same lock, so that the tick's run dates
        // reach settings.ini in the credit's write, covered by its intent log: one write a tick.
        outcomes = collect_outcomes();
        if (!outcomes.empty()) {
            done = credit_outcomes(outcomes, jobs::job_id_of(outcomes.front().file));
        }
        if (settings_due_) {
            write_settings(platform::folder_flush::at_once);
        }
    });
    if (current) {
        finish_credit(outcomes, done);
    } else {
        poll_jobs();
    }
    if (current && !table_.runs_once()) {
        look_for_late_copies(minute_now(clock_));
    }
    // A run-once task that could not be read has not been copied: the program stays for a
    // later tick or a re-read rather than end as if it had done its work.
    result.end_program = current && table_.runs_once();
    return result;
}

void engine::note_clock_jump(const tick_minute& minute) {
    const std::int64_t now = taskstore::minute_number(as_due_time(minute));
    if (last_tick_minute_ && std::abs(now - *last_tick_minute_) > clock_jump_minutes) {
        catch_up_pending_ = true;
        run_dates_unchecked_ = true;
    }
    last_tick_minute_ = now;
}

void engine::start_due_items(tick_result& result) {
    const auto started_together = [&] {
        for (const jobs::unstarted_copy& copy : starter_.finish_starts()) {
            journal_.write(taskstore::not_started_entry(copy.job, copy.reason));
            started_.erase(copy.job.id);
            not_started(copy.job.item, copy.job, copy.reason);
        }
    };
    starter_.defer_starts();
    try {
        run_due_items(result);
    } catch (...) {
        started_together();
        throw;
    }
    started_together();
}

void engine::run_due_items(tick_result& result) {
    const bool run_once = table_.runs_once();
    const tick_minute minute = minute_now(clock_);
    note_clock_jump(minute);
    const bool catching_up = catch_up_ && catch_up_pending_ && !run_once;
    // The journal is read only when it is needed, and then once for the tick.
    std::optional<std::vector<taskstore::journal_record>> records;
    const auto journal = [&]() -> const std::vector<taskstore::journal_record>& {
        if (!records) {
            records = taskstore::read_journal(folder_);
        }
        return *records;
    };
    // Read once for the tick, at its first item run: no item run changes either.
    std::optional<std::vector<jobs::copy_job>> running;
    std::optional<taskstore::copy_ledger> recorded;
    const auto read_running = [&] {
        if (!running) {
            running = jobs::running_jobs(jobs::jobs_folder_of(folder_));
            recorded = taskstore::read_ledger(folder_);
        }
    };
    // An item run "один раз" is done once it has run, or while its copy still runs.
    const auto ran_once = [&](const taskstore::task_item& item) {
        if (!taskstore::runs_once_only(item)) {
            return false;
        }
        read_running();
        const bool copying = std::any_of(running->begin(), running->end(), [&](const auto& job) {
            // A job file's destination number is held to nothing, so it is checked first.
            return job.source == item.source && (job.destination == 1 || job.destination == 2) &&
                   taskstore::destination_of(item, job.destination).path == job.destination_folder;
        });
        return copying || taskstore::once_run_time(journal(), item, jobs::archive_token, profile_);
    };
    if (run_dates_unchecked_ && !run_once) {
        bring_back_run_dates(minute, journal());
    }
    run_dates_unchecked_ = false;
    if (!waiting_.empty()) {
        read_running();
        run_waiting_copies(minute, recorded ? &*recorded : nullptr, *running);
    }
    for (int j = 1; j <= table_.item_count(); ++j) {
        due_answer answer;
        const char* why = run_once ? "run-once" : "due";
        if (!run_once) {
            taskstore::task_item& candidate = table_.item(j);
            answer = take_if_due(candidate, minute);
            if (answer.due && catch_up_ && !answer.date_kept) {
                answer.date_kept = !advance_monthly_past_today(candidate, minute.today);
            }
            if (!answer.due && catching_up) {
                answer =
                    take_if_missed(candidate, minute,
                                   taskstore::newest_kept_or_stopped(
                                       taskstore::records_until(journal(), as_due_time(minute)),
                                       candidate, jobs::archive_token, profile_));
                why = "catch-up";
            }
            if (!answer.due || ran_once(candidate)) {
                continue;
            }
        }
        taskstore::task_item& item = table_.item(j);
        journal_.write({taskstore::journal_event::item_started, j, 0, item.source, {}, why});
        result.started.push_back({j, item.source});
        if (answer.date_kept) {
            journal_.write(
                {taskstore::journal_event::item_never_runs,
                 j,
                 0,
                 item.source,
                 {},
                 "the run date cannot advance past 31.12.9999 and stays " + item.run_date});
        }
        read_running();
        const std::vector<int> now = destinations_to_run(j, minute);
        if (now.size() == 1) {
            run_item(j, recorded ? &*recorded : nullptr, *running, now.front());
        } else if (!now.empty()) {
            run_item(j, recorded ? &*recorded : nullptr, *running);
        } else {
            settings_due_ = true;
        }
        ++result.items_run;
    }
    catch_up_pending_ = catch_up_pending_ && !catching_up;
}

void engine::bring_back_run_dates(const tick_minute& minute,
                                  const std::vector<taskstore::journal_record>& records) {
    bool moved = false;
    for (int j = 1; j <= table_.item_count(); ++j) {
        taskstore::task_item& item = table_.item(j);
        if (std::optional<std::string> back =
                run_date_brought_back(item, records, as_due_time(minute), profile_)) {
            item.run_date = std::move(*back);
            moved = true;
        }
    }
    if (moved) {
        write_settings(platform::folder_flush::at_once);
    }
}

std::vector<int> engine::destinations_to_run(int index, const tick_minute& minute) {
    const taskstore::task_item& item = table_.item(index);
    std::vector<int> now;
    for (const int d : {1, 2}) {
        const taskstore::const_destination dest = taskstore::destination_of(item, d);
        if (!dest.is_set()) {
            continue;
        }
        std::error_code error;
        const std::filesystem::path folder = platform::to_path(dest.path);
        // A run-once Monitor ends after its tick: there is no later minute to wait for.
        if (!catch_up_ || table_.runs_once() || !folder.is_absolute() ||
            std::filesystem::is_directory(folder, error)) {
            now.push_back(d);
            continue;
        }
        const bool waits = std::any_of(waiting_.begin(), waiting_.end(), [&](const auto& w) {
            return w.source == item.source && w.destination == d;
        });
        if (waits) {
            continue;
        }
        const int days = taskstore::period_days(item.frequency).value_or(1);
        const std::int64_t until =
            taskstore::minute_number(as_due_time(minute)) + std::int64_t{days} * 24 * 60;
        waiting_.push_back({item.source, d, dest.path, until, false, minute});
        journal_.write({taskstore::journal_event::destination_waiting,
                        index,
                        d,
                        item.source,
                        {},
                        "the destination folder " + dest.path +
                            " is absent; tried again each minute for " + std::to_string(days) +
                            (days == 1 ? " day" : " days")});
    }
    return now;
}

std::vector<destination_wait> engine::waiting_destinations() const {
    std::vector<destination_wait> waits;
    for (const waiting_copy& waiting : waiting_) {
        for (int k = 1; k <= table_.item_count(); ++k) {
            const taskstore::task_item& item = table_.item(k);
            if (item.source == waiting.source &&
                taskstore::destination_of(item, waiting.destination).path == waiting.folder) {
                waits.push_back({k, waiting.destination, waiting.folder, waiting.since});
                break;
            }
        }
    }
    std::sort(waits.begin(), waits.end(), [](const auto& a, const auto& b) {
        return std::pair{a.item, a.destination} < std::pair{b.item, b.destination};
    });
    return waits;
}

void engine::run_waiting_copies(const tick_minute& minute, const taskstore::copy_ledger* recorded,
                                std::vector<jobs::copy_job>& running) {
    const std::int64_t now = taskstore::minute_number(as_due_time(minute));
    std::vector<waiting_copy> still;
    for (waiting_copy& waiting : waiting_) {
        int index = 0;
        for (int k = 1; k <= table_.item_count() && index == 0; ++k) {
            const taskstore::task_item& item = table_.item(k);
            if (item.source == waiting.source &&
                taskstore::destination_of(item, waiting.destination).path == waiting.folder) {
                index = k;
            }
        }
        if (index == 0) {
            continue; // the item was changed or deleted: its new form runs on its own schedule
        }
        std::error_code error;
        // Once the wait is over the copy is made all the same, and fails as it would have.
        if (now < waiting.until && !waiting.remote &&
            !std::filesystem::is_directory(platform::to_path(waiting.folder), error)) {
            still.push_back(std::move(waiting));
            continue;
        }
        run_item(index, recorded, running, waiting.destination, waiting.remote);
    }
    waiting_ = std::move(still);
}

void engine::run_item(int index, const taskstore::copy_ledger* recorded,
                      std::vector<jobs::copy_job>& running, int only, bool unreachable_told) {
    // The copies started now are running for every later item of this tick.
    for (taskstore::started_copy& copy :
         start_item_run(table_, index, clock_.today(), starter_, journal_, profile_, recorded,
                        running, options_, only, unreachable_told)) {
        if (!copy.started) {
            not_started(index, copy.job, copy.refusal);
            continue;
        }
        started_.emplace(copy.job.id, copy.job.source);
        running.push_back(std::move(copy.job));
    }
    // Its run date reaches settings.ini once for the whole tick. A kill before then leaves the
    // date as it was: an item due again at the next start runs again, its copy taking the same
    // name and record, counted once.
    settings_due_ = true;
}

void engine::not_started(int index, const jobs::copy_job& job, const jobs::failure_reason& why) {
    // Its outcome is already on the disk and is collected with the others, unseen.
    ++failed_copies_;
    told_.insert(job.id);
    ended_.push_back(
        {index, job.source, job.destination, jobs::job_state::not_started, why, false, {}});
}

void engine::poll_jobs() {
    const std::vector<collected_outcome> outcomes = collect_outcomes();
    if (outcomes.empty()) {
        return;
    }
    std::optional<credit_plan> done;
    with_current_task_files(
        [&] { done = credit_outcomes(outcomes, jobs::job_id_of(outcomes.front().file)); });
    finish_credit(outcomes, done);
}

std::vector<collected_outcome> engine::collect_outcomes() {
    const std::filesystem::path jobs = jobs::jobs_folder_of(folder_);
    for (const jobs::job_outcome& settled : jobs::settle_abandoned_jobs(jobs)) {
        for (const taskstore::journal_entry& entry : taskstore::outcome_entries(settled)) {
            journal_.write(entry);
        }
    }
    std::vector<collected_outcome> outcomes;
    for (std::filesystem::path& file : jobs::job_files(jobs, jobs::outcome_extension)) {
        const platform::text_file text = platform::read_text_file(file);
        if (text.outcome != platform::read_outcome::ok) {
            continue;
        }
        if (std::optional<jobs::job_outcome> outcome = jobs::parse_outcome(text.text)) {
            outcomes.push_back({std::move(file), std::move(*outcome)});
        } else if (refused_outcomes_.insert(file).second) {
            // Written whole or not at all, so a damaged one was not written by a job of ours.
            journal_.write({taskstore::journal_event::job_file_refused,
                            0,
                            0,
                            {},
                            platform::path_text(file),
                            "not a whole outcome of a job"});
        }
    }
    return outcomes;
}

void engine::finish_credit(const std::vector<collected_outcome>& outcomes,
                           std::optional<credit_plan>& done) {
    if (!done) {
        return; // the outcomes stay on the disk for the next look
    }
    for (const collected_outcome& collected : outcomes) {
        if (started_.erase(collected.outcome.job.id) > 0) {
            copy_ended(collected.outcome, true);
        } else if (told_.erase(collected.outcome.job.id) == 0 &&
                   collected.outcome.job.origin == jobs::job_origin::monitor &&
                   !done->refused.contains(collected.outcome.job.id)) {
            copy_ended(collected.outcome, false);
        }
    }
    overdue_stale_ = true;
    std::vector<taskstore::journal_entry> deleted;
    const std::vector<old_copy>& old_copies = done->intent.old_copies;
    for (std::size_t k = 0; k < old_copies.size(); ++k) {
        // A copy at a remote is told by its runner, once it is gone.
        if (delete_copy(old_copies[k], starter_, done->deletions[k]) &&
            !jobs::is_remote_destination(old_copies[k].folder)) {
            deleted.push_back(std::move(done->deletions[k]));
        }
    }
    journal_.write_all(deleted);
    remove_intent_log(jobs_folder(), jobs::job_id_of(outcomes.front().file));
}

void engine::look_for_late_copies(const tick_minute& minute) {
    const taskstore::due_time now = as_due_time(minute);
    const std::string time = taskstore::journal_time(now);
    const std::string hour = time.substr(0, 13);
    if (!overdue_stale_ && overdue_looked_ == hour) {
        return;
    }
    overdue_stale_ = false;
    overdue_looked_ = hour;
    const std::vector<taskstore::journal_record> records = taskstore::read_journal(folder_);
    const std::vector<taskstore::journal_record> upto_now = taskstore::records_until(records, now);
    const std::string today = time.substr(0, 10);
    const auto told_today = [&](const taskstore::task_item& item, int d) {
        return std::any_of(records.begin(), records.end(), [&](const auto& record) {
            return record.entry.event == taskstore::journal_event::copy_overdue &&
                   record.entry.source == item.source && record.entry.destination == d &&
                   record.time.starts_with(today);
        });
    };
    // A copy running (this tick's due and caught-up ones among them) may end the lateness: it is
    // told only once that copy has ended without a kept copy.
    const std::vector<jobs::copy_job> running = jobs::running_jobs(jobs_folder());
    const auto being_copied = [&](const taskstore::task_item& item, int d) {
        return std::any_of(running.begin(), running.end(), [&](const jobs::copy_job& job) {
            return job.source == item.source && job.destination == d &&
                   taskstore::destination_of(item, d).path == job.destination_folder;
        });
    };
    overdue_.clear();
    once_done_.clear();
    for (int j = 1; j <= table_.item_count(); ++j) {
        const taskstore::task_item& item = table_.item(j);
        if (taskstore::once_run_time(records, item, jobs::archive_token, profile_)) {
            once_done_.insert(j);
        }
        for (const int d : {1, 2}) {
            if (!taskstore::destination_of(item, d).is_set() || being_copied(item, d)) {
                continue;
            }
            std::optional<std::string> newest =
                taskstore::newest_kept_copy(upto_now, item, d, jobs::archive_token, profile_);
            const std::optional<int> days = taskstore::overdue_days(item, newest, now);
            if (!days) {
                continue;
            }
            overdue_copy late{j, item.source, d, std::move(newest), *days};
            overdue_.push_back(late);
            if (told_today(item, d)) {
                continue;
            }
            const std::string since =
                late.newest ? "the newest copy was made at " + *late.newest
                            : "no copy was made since " + item.run_date + ' ' + item.run_time;
            journal_.write({taskstore::journal_event::copy_overdue,
                            j,
                            d,
                            item.source,
                            {},
                            since + ", " + std::to_string(*days) + " days ago"});
            newly_overdue_.push_back(std::move(late));
        }
    }
}

bool engine::a_runner_let_go() const {
    const std::filesystem::path jobs = jobs_folder();
    return std::any_of(started_.begin(), started_.end(), [&](const auto& started) {
        return !platform::description_is_held(jobs::description_path(jobs, started.first));
    });
}

bool engine::copies_running_of(const std::string& source) const {
    return std::any_of(started_.begin(), started_.end(),
                       [&](const auto& started) { return started.second == source; });
}

bool engine::wait_for_remote(const jobs::job_outcome& outcome) {
    const std::pair<std::string, int> key{outcome.job.source, outcome.job.destination};
    const auto earlier = remote_waits_.find(key);
    if (outcome.state == jobs::job_state::succeeded ||
        outcome.reason.kind != jobs::reason_kind::remote_unreachable || !catch_up_ ||
        table_.runs_once()) {
        if (earlier != remote_waits_.end()) {
            remote_waits_.erase(earlier);
        }
        return false;
    }
    const int index = outcome.job.item;
    if (index < 1 || index > table_.item_count() ||
        table_.item(index).source != outcome.job.source) {
        return false;
    }
    const std::int64_t now = taskstore::minute_number(as_due_time(minute_now(clock_)));
    if (earlier != remote_waits_.end() && now >= earlier->second.until) {
        remote_waits_.erase(earlier);
        return false;
    }
    remote_wait wait;
    if (earlier == remote_waits_.end()) {
        const int days = taskstore::period_days(table_.item(index).frequency).value_or(1);
        wait = {now + std::int64_t{days} * 24 * 60, minute_now(clock_)};
        remote_waits_.emplace(key, wait);
        journal_.write({taskstore::journal_event::destination_waiting,
                        index,
                        outcome.job.destination,
                        outcome.job.source,
                        {},
                        "the remote " + outcome.job.destination_folder +
                            " is unreachable; tried again each minute for " + std::to_string(days) +
                            (days == 1 ? " day" : " days")});
    } else {
        wait = earlier->second;
    }
    waiting_.push_back({outcome.job.source, outcome.job.destination, outcome.job.destination_folder,
                        wait.until, true, wait.since});
    return earlier != remote_waits_.end();
}

void engine::copy_ended(const jobs::job_outcome& outcome, bool started_here) {
    if (started_here && outcome.job.origin == jobs::job_origin::monitor) {
        if (wait_for_remote(outcome)) {
            return; // told once, when the wait began
        }
        // The wait ended with the remote still unreachable: its runner left that to be told here.
        if (jobs::told_before(outcome)) {
            journal_.write_all(taskstore::outcome_entries(outcome));
        }
    }
    ended_copy ended{outcome.job.item, outcome.job.source, outcome.job.destination,
                     outcome.state,    outcome.reason,     outcome.made_with_errors(),
                     std::nullopt};
    if (!started_here && outcome.ended > 0) {
        ended.ended_in = minute_at(outcome.ended);
    }
    if (outcome.linked) {
        ended.new_bytes = outcome.linked->new_bytes;
    }
    if (ended.with_errors && started_here) {
        ++copies_with_errors_;
    }
    if (outcome.state != jobs::job_state::succeeded && outcome.state != jobs::job_state::stopped) {
        failed_copies_ += started_here ? 1 : 0;
        // An outcome of an earlier runner has its error line only beside its English.
        if (ended.reason.kind == jobs::reason_kind::unknown && !outcome.error_line.empty()) {
            ended.reason.english += ": " + outcome.error_line;
        }
    }
    ended_.push_back(std::move(ended));
}

std::optional<credit_plan> engine::credit_outcomes(const std::vector<collected_outcome>& outcomes,
                                                   const std::string& log_name) {
    std::vector<std::string> in_use;
    for (const jobs::copy_job& job : jobs::running_jobs(jobs_folder())) {
        in_use.push_back(job.copy_path);
    }
    credit_plan plan = plan_credit(table_, read_task_file(folder_ / taskstore::ledger_file_name),
                                   read_task_file(folder_ / taskstore::settings_file_name),
                                   outcomes, std::move(in_use), profile_, options_, clock_.today());
    if (!commit_credit(plan, outcomes, log_name)) {
        return std::nullopt;
    }
    return plan;
}

bool engine::commit_credit(credit_plan& plan, const std::vector<collected_outcome>& outcomes,
                           const std::string& log_name) {
    const std::filesystem::path jobs = jobs_folder();
    if (!write_intent_log(jobs, log_name, plan.intent)) {
        return false;
    }
    // An old copy goes only once the ledger without it is safely on the disk. A ledger that
    // cannot be written changes nothing: the log, told the ledger is as it was, goes, so that no
    // later start reads it as a credit begun; the outcomes wait for the next look.
    if (plan.ledger_text) {
        if (!taskstore::write_ledger_text(folder_, *plan.ledger_text)) {
            remove_intent_log(jobs, log_name);
            ledger_unwritable(outcomes, plan.ledger_text->size());
            return false;
        }
        ledger_failure_.reset();
    }
    journal_.write_all(plan.records);
    table_ = std::move(plan.table);
    write_settings(platform::folder_flush::at_once);
    for (const collected_outcome& collected : outcomes) {
        jobs::retire_outcome(jobs, jobs::job_id_of(collected.file));
    }
    return true;
}

void engine::ledger_unwritable(const std::vector<collected_outcome>& outcomes,
                               std::uintmax_t ledger_size) {
    const std::string ledger = platform::path_text(folder_ / taskstore::ledger_file_name);
    std::string why = "the copy ledger " + ledger + " cannot be rewritten";
    std::error_code error;
    const std::filesystem::space_info room = std::filesystem::space(folder_, error);
    const bool no_room = !error && room.available < ledger_size + minimum_room;
    if (no_room) {
        why += ": no room left in the program folder";
    }
    // Journaled once while the credit keeps failing, not at every look.
    if (ledger_failure_ != why) {
        journal_.write({taskstore::journal_event::ledger_unwritable, 0, 0, {}, {}, why});
    }
    ledger_failure_ = why;
    // This engine's copies among them are told now and no longer waited for, so that a run-once
    // Monitor ends; their outcomes stay to be credited at a later look or the next start.
    for (const collected_outcome& collected : outcomes) {
        const jobs::job_outcome& outcome = collected.outcome;
        if (started_.erase(outcome.job.id) == 0) {
            continue;
        }
        if (outcome.state != jobs::job_state::succeeded) {
            told_.insert(outcome.job.id);
            copy_ended(outcome, true);
            continue;
        }
        ++failed_copies_;
        ended_.push_back(
            {outcome.job.item,
             outcome.job.source,
             outcome.job.destination,
             jobs::job_state::failed,
             {jobs::reason_kind::not_recorded,
              {{"ledger", ledger},
               {"cause", std::string(no_room ? jobs::cause_no_room : jobs::cause_other)}},
              "the copy is made but not recorded: " + why},
             false,
             {}});
    }
}

void engine::write_settings(platform::folder_flush flush) {
    std::string text = taskstore::settings_file_text(table_);
    // A run-once tick, or a credit that counted nothing, leaves the file as it stands.
    if (seen_ && seen_->settings == text) {
        settings_due_ = false;
        return;
    }
    if (!taskstore::write_settings_text(folder_, text, flush).ok()) {
        return; // tried again at the next tick that runs an item, or the next credit
    }
    settings_due_ = false;
    if (seen_) {
        seen_->settings = std::move(text);
    }
}

} // namespace telmaris::monitor
