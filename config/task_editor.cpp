/*
 * Holds the task list while Config edits it, saves it, and starts and follows copies of its items.
 * table_ has the items as loaded, added to or deleted from; edits_ lays the values typed for an
 * item over it, and with_edits() joins the two for checks, comparison and saving. baseline_,
 * origins_ and clean_ keep what was loaded, where each item came from and what counts as
 * unchanged. Item numbers start at 1, while edits_ and entries_ are indexed from 0, so a deletion
 * has to shift them together. load() comes first, and select() before edit() or run_selected().
 */
#include "config/task_editor.h"

#include "config/schedule_status.h"
#include "jobs/job_files.h"
#include "jobs/job_progress.h"
#include "jobs/running_jobs.h"
#include "platform/file_ops.h"
#include "taskstore/calendar_date.h"
#include "taskstore/catch_up_option.h"
#include "taskstore/destination.h"
#include "taskstore/item_copies.h"
#include "taskstore/journal_clock.h"
#include "taskstore/last_copies.h"
#include "taskstore/leave_out_options.h"
#include "taskstore/once_run.h"
#include "taskstore/options_file.h"
#include "taskstore/previous_copy.h"
#include "taskstore/run_time.h"
#include "taskstore/shared_save.h"
#include "taskstore/task_file_error.h"
#include "taskstore/task_file_names.h"
#include "taskstore/task_files.h"
#include "taskstore/task_lock.h"
#include "taskstore/written_dates.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <exception>
#include <set>
#include <stdexcept>
#include <utility>

namespace telmaris::config {
namespace {

// Nothing stands for a file that could not be read. Two such reads in a row compare equal, so
// follow_written_dates() sees a change only when the text differs or the file becomes readable or
// unreadable.
std::optional<std::string> settings_text(const std::filesystem::path& folder) {
    platform::text_file file = platform::read_text_file(folder / taskstore::settings_file_name);
    if (file.outcome != platform::read_outcome::ok) {
        return std::nullopt;
    }
    return std::move(file.text);
}

} // namespace

task_editor::task_editor(editor_services services)
    : services_(std::move(services)), leave_outs_(services_.profile),
      journal_(services_.program_folder, services_.clock) {
    // Gives modified() a state to compare with before load() is called, so a new editor has no
    // changes.
    clean_ = current();
}

task_editor::~task_editor() = default;

load_outcome task_editor::load() {
    load_outcome outcome = load_outcome::items;
    const taskstore::options options = taskstore::read_options(services_.program_folder).found;
    catches_up_ = taskstore::catch_up_on(options);
    // As the file holds it, a mistyped address too, so that the user sees it and mends it.
    report_ = {options.value(taskstore::report_url_key).value_or(std::string()),
               options.flag(taskstore::report_start_key, false)};
    try {
        // Read under the lock, so that a save or a write-back in progress is seen whole.
        const auto lock = taskstore::lock_task_files(services_.program_folder);
        taskstore::load_task_for_editor(
            services_.program_folder, table_,
            [this](const std::string& source) { entries_.push_back(source); });
        if (table_.kolvo == 0) {
            outcome = load_outcome::no_items;
        } else {
            runs_once_ = table_.runs_once();
            hides_window_ = table_.hides_window();
        }
    } catch (const taskstore::file_not_found&) {
        // Told apart from the other failures, so that the caller can treat a missing file in its
        // own way.
        outcome = load_outcome::file_missing;
    } catch (const std::exception&) {
        outcome = load_outcome::failed;
    }
    // Done whatever the outcome, so that the baseline, the origins and the clean state describe
    // the table as it now stands. clean_ comes last because current() gathers its state from the
    // members set above.
    baseline_ = table_;
    origins_.reset(static_cast<int>(entries_.size()));
    leave_outs_.load(options, entries_);
    clean_ = current();
    return outcome;
}

editor_values task_editor::select(int index) {
    // Both counts bound the number, since an item needs its entry as well: with kolvo 5 and three
    // entries, item 4 is refused.
    if (index < 1 || index > std::min<int>(table_.kolvo, static_cast<int>(entries_.size()))) {
        throw std::out_of_range("no item " + std::to_string(index) + " to select");
    }
    // Changes table_ itself. current() settles its own copies in the same way, so selecting an
    // item does not make modified() true.
    settle_keep_counts(table_.item(index));
    selected_ = index;
    return shown(index);
}

// Values typed earlier win over the table's, so going to another item and back does not lose them.
editor_values task_editor::shown(int index) const {
    const std::optional<editor_values>& edit = edits_.at(static_cast<std::size_t>(index - 1));
    return edit ? *edit : values_of(table_.item(index));
}

void task_editor::edit(const editor_values& values) {
    if (selected_ == 0) {
        return;
    }
    std::optional<editor_values>& edit = edits_.at(static_cast<std::size_t>(selected_ - 1));
    // Values typed and then put back drop the edit altogether, so they leave nothing pending for
    // the item. With no item selected the values are ignored.
    if (values == values_of(table_.item(selected_))) {
        edit.reset();
    } else {
        edit = values;
    }
}

// Returns the new item's number, or 0 when add_item refuses it; nothing else has been touched
// then. The edits, origins, entries and leave-out rules must all learn of the item, or numbers
// would point at the wrong one.
int task_editor::add(const std::string& source, std::int16_t kind) {
    if (!add_item(table_, source, kind)) {
        return 0;
    }
    const int index = table_.kolvo;
    taskstore::task_item& item = table_.item(index);
    // Only a date or time that add_item left empty is filled, from the editor's clock, so the item
    // has a schedule from the start.
    if (item.run_date.empty()) {
        item.run_date = taskstore::date_text(services_.clock.today());
    }
    if (item.run_time.empty()) {
        item.run_time = taskstore::now_hhmm(services_.clock);
    }
    edits_.at(static_cast<std::size_t>(index - 1)).reset();
    origins_.added(index);
    entries_.push_back(source);
    leave_outs_.added(source);
    return index;
}

void task_editor::remove(int index) {
    // Taken before the deletion, since the origins and the shift of edits_ need the number of
    // items there were.
    const int count = table_.kolvo;
    delete_item(table_, index);
    origins_.deleted(index, count);
    // Closes the gap the item leaves. Deleting item 2 of 4 moves slots 2 and 3 to slots 1 and 2,
    // and slot 3 is then emptied, so that an item added later does not find an old edit there.
    std::move(edits_.begin() + index, edits_.begin() + count, edits_.begin() + index - 1);
    edits_.at(static_cast<std::size_t>(count - 1)).reset();
    if (static_cast<std::size_t>(index) <= entries_.size()) {
        // Copied before the erase, because the leave-out rules need both the source that went and
        // the entries that remain.
        const std::string source = entries_.at(static_cast<std::size_t>(index - 1));
        entries_.erase(entries_.begin() + index - 1);
        leave_outs_.deleted(source, entries_);
    }
    // The numbers after the deleted item have moved, so the old selection could name another item.
    // Until the next select(), edit() does nothing and run_selected() answers no_selection.
    selected_ = 0;
    if (table_.kolvo == 0) {
        // The ledger's records name items by number; with no items they name nothing.
        const auto lock = taskstore::lock_task_files(services_.program_folder);
        platform::delete_file(services_.program_folder / taskstore::ledger_file_name);
    }
}

// Works on a copy: table_ has to stay without the edits, because edit() compares what is typed
// with it.
taskstore::task_table task_editor::with_edits() const {
    taskstore::task_table edited = table_;
    for (int k = 1; k <= edited.kolvo; ++k) {
        if (const std::optional<editor_values>& edit = edits_.at(static_cast<std::size_t>(k - 1))) {
            store_editor(edited.item(k), *edit);
        }
    }
    return edited;
}

// Everything compared by modified() except the leave-out rules, which keep track of their own
// changes.
task_editor::state task_editor::current() const {
    const taskstore::task_table edited = with_edits();
    state now{{}, runs_once_, hides_window_, catches_up_, report_.url, report_.report_start};
    for (int k = 1; k <= edited.item_count(); ++k) {
        taskstore::task_item item = edited.item(k);
        // Showing an item makes its counts 1; that is no change of the user's.
        settle_keep_counts(item);
        now.items.push_back(std::move(item));
    }
    return now;
}

bool task_editor::modified() const {
    return current() != clean_ || leave_outs_.changed();
}

std::vector<schedule_problem> task_editor::schedule_problems() const {
    std::vector<schedule_problem> problems;
    // Items that run once have no date or time to wait for, so none is refused. Otherwise one item
    // can give two problems, the date before the time.
    if (runs_once_) {
        return problems;
    }
    const taskstore::task_table edited = with_edits();
    for (int k = 1; k <= edited.item_count(); ++k) {
        if (!taskstore::parse_real_date(edited.item(k).run_date)) {
            problems.push_back({k, schedule_field::run_date});
        }
        if (!taskstore::is_run_time(edited.item(k).run_time)) {
            problems.push_back({k, schedule_field::run_time});
        }
    }
    return problems;
}

// Like the two checks after it, this looks at the items with their pending edits, so a problem
// shows before it is saved.
std::vector<copy_path_clash> task_editor::copy_path_clashes() const {
    return find_copy_path_clashes(with_edits(), services_.clock.today(), services_.profile);
}

std::vector<copy_into_source> task_editor::copies_into_sources() const {
    return find_copies_into_sources(with_edits(), services_.clock.today(), services_.profile);
}

std::vector<unwritable_text> task_editor::unwritable_texts() const {
    return find_unwritable_texts(with_edits());
}

// The rules are kept by the item's source text, not by its number, so the number is first turned
// into its entry. A number with no entry throws std::out_of_range.
taskstore::item_leave_out task_editor::leave_out(int index) const {
    return leave_outs_.of(entries_.at(static_cast<std::size_t>(index - 1)));
}

void task_editor::set_leave_out(int index, taskstore::item_leave_out wanted) {
    leave_outs_.set(entries_.at(static_cast<std::size_t>(index - 1)), std::move(wanted));
}

std::vector<unreadable_rule> task_editor::unreadable_rules() const {
    return leave_outs_.unreadable(entries_);
}

save_result task_editor::save() {
    save_result result;
    result.refused = schedule_problems();
    result.into_sources = copies_into_sources();
    result.unwritable = unwritable_texts();
    result.unreadable_rules = unreadable_rules();
    // Nothing has been changed or written up to here, so a refused save leaves the pending edits
    // as they were. Clashing copy paths are not part of the result and do not hold a save up;
    // copy_path_clashes() tells of them separately.
    if (!result.saved()) {
        return result;
    }
    // The edits move into table_ before the files are written. If a write fails they live on
    // there, and modified() still sees them because clean_ is renewed only after a full success.
    table_ = with_edits();
    edits_ = {};
    // The two settings go into the table only when it has items. Mode 1 is a single run and mode 2
    // a run by schedule.
    if (table_.kolvo != 0) {
        table_.invisible = hides_window_ ? 1 : 0;
        table_.mode = runs_once_ ? 1 : 2;
    }
    result.failed_files =
        taskstore::save_task_shared(services_.program_folder, table_, baseline_, origins_)
            .failed_files;
    // The options are written only once every task file has been, so a failure there does not
    // leave new options beside old tasks.
    if (result.failed_files.empty() && !save_options()) {
        result.failed_files.push_back(taskstore::options_file_name);
    }
    if (result.failed_files.empty()) {
        leave_outs_.saved();
        clean_ = current();
        // getenv gives null when the variable is not set, and a std::string must not be made from
        // null. Programs that are missing are only reported: the save stands.
        const char* path_list = std::getenv("PATH");
        result.missing_programs = find_missing_programs(
            table_, services_.program_folder, path_list == nullptr ? std::string() : path_list,
            services_.profile);
    }
    return result;
}

bool task_editor::save_options() const {
    // Read again and written back under the lock, so that keys of others written since stay.
    const auto lock = taskstore::lock_task_files(services_.program_folder);
    taskstore::options_read read = taskstore::read_options(services_.program_folder);
    // Writing now would replace contents that were never read, so the save of the options fails
    // instead.
    if (read.unreadable) {
        return false;
    }
    taskstore::options& options = read.found;
    // A missing key reads as an empty address and as no report of starts, the same defaults as in
    // load(), so an untouched choice does not count as a change.
    const bool same_report =
        options.value(taskstore::report_url_key).value_or(std::string()) == report_.url &&
        options.flag(taskstore::report_start_key, false) == report_.report_start;
    // With nothing to change, the file is not written at all.
    if (taskstore::catch_up_on(options) == catches_up_ && same_report && !leave_outs_.changed()) {
        return true;
    }
    if (taskstore::catch_up_on(options) != catches_up_) {
        taskstore::set_catch_up(options, catches_up_);
    }
    if (!same_report) {
        options.set_all(taskstore::report_url_key, report_.url.empty()
                                                       ? std::vector<std::string>{}
                                                       : std::vector<std::string>{report_.url});
        // The choice about starts is written only together with an address: ticked with an empty
        // address, it gives no value.
        options.set_all(taskstore::report_start_key, report_.report_start && !report_.url.empty()
                                                         ? std::vector<std::string>{"1"}
                                                         : std::vector<std::string>{});
    }
    leave_outs_.write(options);
    return taskstore::write_options(services_.program_folder, options);
}

// Takes over run dates written to the files by others and returns the numbers of the items that
// got one. The list is empty when the settings are unchanged or the tasks cannot be read. Nothing
// is returned when the lock is busy; settings_seen_ is then left alone, so the next call tries
// again.
std::optional<std::vector<int>> task_editor::follow_written_dates() {
    if (settings_text(services_.program_folder) == settings_seen_) {
        return std::vector<int>{};
    }
    taskstore::task_table on_disk;
    {
        // A short wait, for the window waits with it; while the lock is busy it looks again soon.
        const auto lock =
            taskstore::lock_task_files(services_.program_folder, std::chrono::milliseconds(500));
        if (!lock) {
            return std::nullopt;
        }
        // Files that cannot be read give nothing to take until they change again.
        settings_seen_ = settings_text(services_.program_folder);
        try {
            taskstore::load_task_for_editor(services_.program_folder, on_disk, {});
        } catch (const taskstore::task_file_error&) {
            return std::vector<int>{};
        }
    }
    const taskstore::task_table shown_items = with_edits();
    std::vector<int> moved;
    for (const taskstore::written_date& written :
         taskstore::written_dates(shown_items, baseline_, origins_, on_disk,
                                  taskstore::map_file_items(shown_items, origins_, on_disk))) {
        const int k = written.item;
        const int origin = origins_.of(k);
        // The date goes to each place that holds the old one. Left in a pending edit, the old date
        // would come back through with_edits(); left in baseline_ or clean_, the new one would
        // look like the user's own change.
        table_.item(k).run_date = written.run_date;
        if (std::optional<editor_values>& edit = edits_.at(static_cast<std::size_t>(k - 1))) {
            edit->run_date = written.run_date;
        }
        baseline_.item(origin).run_date = written.run_date;
        // The clean items stand in the order of the files, not of the table. If item 1 was deleted
        // since, the present item 1 has origin 2, and its clean copy is at index 1.
        if (static_cast<std::size_t>(origin) <= clean_.items.size()) {
            clean_.items.at(static_cast<std::size_t>(origin - 1)).run_date = written.run_date;
        }
        moved.push_back(k);
    }
    return moved;
}

run_result task_editor::run_selected() {
    if (table_.kolvo == 0) {
        return {run_outcome::no_items, {}, {}};
    }
    if (selected_ == 0) {
        return {run_outcome::no_selection, {}, {}};
    }
    // Taken from table_, so values still pending in edits_ play no part in the copy until save()
    // moves them in.
    const taskstore::task_item& item = table_.item(selected_);
    journal_.write(
        {taskstore::journal_event::item_started, selected_, 0, item.source, {}, "run-now"});
    run_result result;
    // A copy run now shares unchanged files as Monitor's do; it is never recorded itself.
    const taskstore::options options = taskstore::read_options(services_.program_folder).found;
    const std::optional<taskstore::copy_ledger> ledger =
        taskstore::read_ledger(services_.program_folder);
    // Prepares a job before it is started. The leave-out rules are given in any case; without a
    // readable ledger the job is not linked to a previous copy.
    const auto link = [&](jobs::copy_job& job) {
        taskstore::give_leave_out(job, options, services_.profile);
        if (ledger) {
            taskstore::link_to_previous_copy(job, item, selected_, options, *ledger,
                                             services_.program_folder, services_.profile);
        }
    };
    // A second copy of the item into the same folder would take the place of the one being made.
    const std::vector<jobs::copy_job> running =
        jobs::running_jobs(jobs::jobs_folder_of(services_.program_folder));
    const auto already_copying =
        [&](const jobs::copy_job& job) -> std::optional<jobs::failure_reason> {
        for (const jobs::copy_job& other : running) {
            // Both must match: the same source may be copied to another folder at the same time.
            if (other.source == job.source && other.destination_folder == job.destination_folder) {
                return jobs::failure_reason{jobs::reason_kind::copy_running,
                                            {{"folder", job.destination_folder}},
                                            "a copy of " + job.source + " to " +
                                                job.destination_folder + " is being made now"};
            }
        }
        return std::nullopt;
    };
    for (taskstore::started_copy& copy : taskstore::start_item_copies(
             item, {jobs::job_origin::run_now, selected_}, jobs::archive_token,
             services_.clock.today(), services_.profile, services_.starter, journal_,
             already_copying, 0, link)) {
        failed_copy where{copy.job.destination,
                          taskstore::destination_of(item, copy.job.destination).path, copy.refusal};
        // A started job is kept for run_now_running() to watch. A refusal because the same copy is
        // being made is listed apart from the real failures to start.
        if (copy.started) {
            run_now_jobs_.push_back({copy.job.id, std::move(where)});
        } else if (copy.refusal.kind == jobs::reason_kind::copy_running) {
            result.already_copying.push_back(std::move(where));
        } else {
            result.not_started.push_back(std::move(where));
        }
    }
    return result;
}

// Drops the jobs that have ended, collects the failures among them, and says whether any still
// run. It has to be called repeatedly for failures to come to light.
bool task_editor::run_now_running() {
    std::set<std::string> running;
    for (const jobs::copy_job& job :
         jobs::running_jobs(jobs::jobs_folder_of(services_.program_folder))) {
        running.insert(job.id);
    }
    const std::filesystem::path jobs_folder = jobs::jobs_folder_of(services_.program_folder);
    std::erase_if(run_now_jobs_, [&](run_now_job& job) {
        // The list was read before the outcomes, so a job that ends in between still counts as
        // running and is settled at the next call.
        if (running.contains(job.id)) {
            return false;
        }
        const platform::text_file file =
            platform::read_utf8_file(jobs::outcome_path(jobs_folder, job.id));
        if (file.outcome == platform::read_outcome::ok) {
            // A job no longer running is dropped in any case. It becomes a failure only when its
            // outcome can be read and is neither a success nor a stop.
            if (const std::optional<jobs::job_outcome> outcome = jobs::parse_outcome(file.text);
                outcome && outcome->state != jobs::job_state::succeeded &&
                outcome->state != jobs::job_state::stopped) {
                job.destination.reason = outcome->reason;
                run_now_failures_.push_back(std::move(job.destination));
            }
        }
        return true;
    });
    return !run_now_jobs_.empty();
}

last_copies_view task_editor::last_copies() const {
    last_copies_view view;
    if (selected_ == 0) {
        return view;
    }
    const std::vector<taskstore::journal_record> records =
        taskstore::read_journal(services_.program_folder);
    const taskstore::task_item& item = table_.item(selected_);
    const taskstore::due_time now{services_.clock.today(), taskstore::now_hhmm(services_.clock)};
    // A copy dated after now was made under a clock since set back: it makes no copy on time.
    const std::vector<taskstore::journal_record> upto_now = taskstore::records_until(records, now);
    // clean_ is the state last loaded or saved, so a change of mode or catch-up not saved yet does
    // not alter these lines.
    const bool scheduled = !clean_.runs_once;
    const bool monitor_runs = monitor() != taskstore::monitor_presence::none;
    for (const int d : {1, 2}) {
        const auto running =
            std::find_if(running_.begin(), running_.end(),
                         [&](const running_copy& r) { return r.destination == d; });
        // A copy being made takes the destination's line whole: its last result and its lateness
        // are not looked at. A destination with no path gets no line.
        if (running != running_.end()) {
            view.lines.push_back(
                "Копия " + std::to_string(d) + ": " +
                taskstore::running_copy_words(running->estimate, running->stopping));
            view.running = true;
        } else if (taskstore::destination_of(item, d).is_set()) {
            const std::optional<taskstore::last_copy> last =
                taskstore::last_copy_of(records, item, d, jobs::archive_token, services_.profile);
            const std::optional<std::string> late =
                scheduled
                    ? late_copy_line(item, d,
                                     taskstore::newest_kept_copy(
                                         upto_now, item, d, jobs::archive_token, services_.profile),
                                     now)
                    : std::nullopt;
            // The journal is all Config sees of a Monitor's wait for an absent destination.
            const std::optional<std::string> waiting =
                monitor_runs ? taskstore::waiting_copy_text(records, item, d) : std::nullopt;
            // Waiting comes before lateness, and lateness before the plain last result. The line
            // is still marked below when the copy is late or failed, whichever words were chosen.
            view.lines.push_back(waiting ? *waiting
                                 : late  ? *late
                                         : taskstore::last_copy_text(d, last));
            // A success with errors and a stopped copy do not count as failed, and neither does a
            // destination with no copy in the journal.
            const bool failed =
                last && last->outcome != taskstore::journal_event::job_succeeded &&
                last->outcome != taskstore::journal_event::job_succeeded_with_errors &&
                last->outcome != taskstore::journal_event::job_stopped;
            if (failed || late) {
                // The index of the line just added, counted from 0: if only destination 2 of two
                // is late, this holds 1.
                view.alarming.push_back(view.lines.size() - 1);
            }
            view.late = view.late || late.has_value();
            view.failed = view.failed || failed;
        }
    }
    if (scheduled) {
        // Unlike the lateness above, this takes in a copy the user stopped: the item's minute is
        // then not missed, though its newest kept copy may still be late.
        const std::optional<std::string> newest = taskstore::newest_kept_or_stopped(
            upto_now, item, jobs::archive_token, services_.profile);
        const std::optional<std::string> once_ran =
            taskstore::once_run_time(records, item, jobs::archive_token, services_.profile);
        if (std::optional<std::string> next = schedule_status_text(
                item, clean_.catches_up, monitor_runs, newest, once_ran, now)) {
            view.lines.push_back(std::move(*next));
        }
    }
    return view;
}

taskstore::monitor_presence task_editor::monitor() const {
    return taskstore::running_monitor(services_.program_folder);
}

void task_editor::end_monitor() const {
    taskstore::ask_monitor_to_end(services_.program_folder);
}

// Builds the list of the selected item's running copies anew, so ended ones drop out.
// last_copies() and stop_running_copies() work from this list, so it has to be called before them
// to be up to date. With nothing selected the list becomes empty.
bool task_editor::follow_running_copies() {
    std::vector<running_copy> running;
    if (selected_ != 0) {
        const std::filesystem::path jobs_folder = jobs::jobs_folder_of(services_.program_folder);
        const taskstore::task_item& item = table_.item(selected_);
        for (const jobs::copy_job& job : jobs::running_jobs(jobs_folder)) {
            // Known by its source, as the journal's lines are: item numbers change with deletions.
            if (job.source != item.source) {
                continue;
            }
            running_copy copy{
                job.destination, job.id, {}, jobs::stop_requested(jobs_folder, job.id)};
            // The estimate is built from successive readings of the progress, so it is carried
            // over by job id; begun afresh at each call, it would have one reading at most. When
            // the progress cannot be read, the earlier estimate stays.
            for (running_copy& known : running_) {
                if (known.id == job.id) {
                    copy.estimate = std::move(known.estimate);
                }
            }
            if (const std::optional<jobs::job_progress> progress =
                    jobs::read_progress(jobs_folder, job.id)) {
                copy.estimate.add(*progress);
            }
            running.push_back(std::move(copy));
        }
    }
    running_ = std::move(running);
    return !running_.empty();
}

// Only asks: the copies stay in running_, and the next follow_running_copies() shows them as
// stopping until they end. A copy started since the last such call is not asked.
void task_editor::stop_running_copies() const {
    const std::filesystem::path jobs_folder = jobs::jobs_folder_of(services_.program_folder);
    for (const running_copy& copy : running_) {
        jobs::request_stop(jobs_folder, copy.id);
    }
}

} // namespace telmaris::config
