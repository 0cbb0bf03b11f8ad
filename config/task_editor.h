#pragma once

#include "config/copies_into_sources.h"
#include "config/copy_path_clashes.h"
#include "config/item_leave_outs.h"
#include "config/item_list.h"
#include "config/missing_programs.h"
#include "config/unwritable_texts.h"
#include "jobs/copy_names.h"
#include "jobs/job_starter.h"
#include "taskstore/clock.h"
#include "taskstore/item_origins.h"
#include "taskstore/progress_text.h"
#include "taskstore/report_address.h"
#include "taskstore/run_journal.h"
#include "taskstore/single_instance.h"
#include "taskstore/task_table.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace telmaris::config {

/// What the editor works with, handed in so that tests can put their own in its place.
struct editor_services {
    std::filesystem::path program_folder; ///< where the task files are
    const taskstore::clock& clock;
    jobs::job_starter& starter;
    platform::platform_profile profile;
};

enum class load_outcome {
    items,        ///< the task was read whole and has items
    no_items,     ///< the task has no items (a count of 0)
    file_missing, ///< a task file is missing; what was read before stays
    failed,       ///< a file is damaged; what was read before stays
};

enum class schedule_field { run_date, run_time };

/// A scheduled item the runner would never find due, and the field that keeps it from running.
struct schedule_problem {
    int item = 0;
    schedule_field field = schedule_field::run_date;
    bool operator==(const schedule_problem&) const = default;
};

struct save_result {
    /// Nothing written: these scheduled items could never run.
    std::vector<schedule_problem> refused;
    /// Nothing written: these copies would be, hold or lie in their item's source.
    std::vector<copy_into_source> into_sources;
    /// Nothing written: these texts hold a character the task files cannot.
    std::vector<unwritable_text> unwritable;
    /// Nothing written: these rules of what a copy leaves out cannot be read.
    std::vector<unreadable_rule> unreadable_rules;
    /// The task files that could not be written; each was left as it was.
    std::vector<std::string> failed_files;
    /// Saved all the same: the archivers and rclone these destinations need are not there now.
    std::vector<missing_program> missing_programs;
    bool saved() const {
        return refused.empty() && into_sources.empty() && unwritable.empty() &&
               unreadable_rules.empty() && failed_files.empty();
    }
};

/// One line per set destination ("Копия 1: 22.12.2026 09:00 — успешно", "Копия 2: нет копий"),
/// none when nothing is selected; failed when a last copy failed or did not start.
struct last_copies_view {
    std::vector<std::string> lines;
    /// The lines, by their place in lines, that tell of a failed or late copy.
    std::vector<std::size_t> alarming;
    bool failed = false;
    bool late = false; ///< a destination's newest copy is older than the schedule allows
    /// A copy of the item runs: its destination's line tells how far it is, and it can be stopped.
    bool running = false;
};

enum class run_outcome { no_items, no_selection, started };

/// A destination whose copy run now was refused, could not be started or ended failed, and why.
struct failed_copy {
    int destination = 0;         ///< 1 or 2
    std::string path;            ///< the destination's folder
    jobs::failure_reason reason; ///< as the refusal, the starter or the copy's outcome gave it
    bool operator==(const failed_copy&) const = default;
};

struct run_result {
    run_outcome outcome = run_outcome::started;
    std::vector<failed_copy> not_started;
    /// Destinations not started because the item is being copied to them now, by whoever.
    std::vector<failed_copy> already_copying;
};

/// The task editor without its window: the task as loaded and edited, the selected item, the
/// edits kept with their items until a save, and the copies run now. The window shows it.
class task_editor {
public:
    explicit task_editor(editor_services services);
    ~task_editor();
    task_editor(const task_editor&) = delete;
    task_editor& operator=(const task_editor&) = delete;

    /// Reads the task files under the lock. On a failure what was read stays, and the item list
    /// holds the sources read so far.
    load_outcome load();

    const taskstore::task_table& table() const { return table_; }
    int item_count() const { return table_.kolvo; }
    /// The sources the item list shows, in item order.
    const std::vector<std::string>& entries() const { return entries_; }

    /// 0 when no item is selected.
    int selected() const { return selected_; }
    /// Selects item `index` (1 to the entries' count) and returns what the editor shows: the
    /// edit kept for it, or its stored values. A keep count of 0 becomes 1 in the table.
    editor_values select(int index);
    /// What the editor shows for item `index`: its kept edit, or its stored values.
    editor_values shown(int index) const;
    /// The editor now holds `values` for the selected item; they stay with it until a save.
    void edit(const editor_values& values);

    bool runs_once() const { return runs_once_; }
    void set_runs_once(bool once) { runs_once_ = once; }
    /// Whether missed items are caught up (catch_up in options.ini).
    bool catches_up() const { return catches_up_; }
    void set_catches_up(bool on) { catches_up_ = on; }
    bool hides_window() const { return hides_window_; }
    void set_hides_window(bool hides) { hides_window_ = hides; }
    /// Where Monitor reports its runs (report_url and report_start in options.ini); an empty
    /// address for none. Saved with the task.
    const taskstore::report_settings& report() const { return report_; }
    void set_report(taskstore::report_settings report) { report_ = std::move(report); }

    /// Whether a Monitor runs on the program folder now, with its window or without.
    taskstore::monitor_presence monitor() const;
    /// Asks the running Monitor to end, as its own "Завершить" would; it does within a second.
    void end_monitor() const;

    bool can_add() const { return table_.kolvo < taskstore::max_items; }
    /// Adds `source` as the last item and returns its index, 0 when all 30 slots are in use. The
    /// slot keeps its other fields, but an empty run date and time become today and now, so
    /// that a new item never waits on a schedule it does not have.
    int add(const std::string& source, std::int16_t kind);
    /// Deletes item `index`; the items after it move up and nothing is selected. Deleting the
    /// last one also deletes the runner's ledger, under the lock.
    void remove(int index);

    /// Whether anything differs from the task as last loaded or saved.
    bool modified() const;

    /// In scheduled mode, the items (with their kept edits) that the runner could never find due.
    std::vector<schedule_problem> schedule_problems() const;
    /// Pairs of items (with their kept edits) whose copies would land on the same path.
    std::vector<copy_path_clash> copy_path_clashes() const;
    /// Destinations of items (with their kept edits) whose copy made today would be, hold or lie
    /// in the item's source.
    std::vector<copy_into_source> copies_into_sources() const;
    /// Texts of items (with their kept edits) that the task files' code page cannot hold.
    std::vector<unwritable_text> unwritable_texts() const;

    /// What the copies of item `index` leave out, with the changes not yet saved.
    taskstore::item_leave_out leave_out(int index) const;
    /// Item `index`'s copies are to leave out `wanted`, from the next save on.
    void set_leave_out(int index, taskstore::item_leave_out wanted);
    /// The items' rules that cannot be read.
    std::vector<unreadable_rule> unreadable_rules() const;

    /// Stores every kept edit and the task's settings, then writes the task files beside a
    /// runner that may be at work on them. Refused, and nothing written, while schedule_problems,
    /// copies_into_sources, unwritable_texts or unreadable_rules has any.
    save_result save();

    /// Takes in the run dates Monitor wrote to the task files since they were read, for the items
    /// whose date the user has not changed since the load or the save: they show and save them,
    /// and nothing looks edited. Returns those items, none when settings.ini is as last seen;
    /// nothing when the files could not be looked at now.
    std::optional<std::vector<int>> follow_written_dates();

    /// Starts the copies of the selected item as the table holds it, without its unsaved edits;
    /// a destination that cannot start does not keep the next from starting. A destination the
    /// item is being copied to now, by Monitor or by an earlier run, is not started again.
    run_result run_selected();
    /// Whether copies run now from this editor are still being made. Those that ended failed
    /// are kept for take_run_now_failures.
    bool run_now_running();
    /// The copies run now that ended failed since last asked. One whose outcome Monitor already
    /// took in is not among them: the status line still tells it.
    std::vector<failed_copy> take_run_now_failures() {
        return std::exchange(run_now_failures_, {});
    }

    /// The selected item's last copy per set destination, as the journal tells it, a late one
    /// told as late; in scheduled mode, its next minute and whether a missed one is caught up. A
    /// destination whose copy runs now, by how far it is (as follow_running_copies last read it).
    last_copies_view last_copies() const;
    /// Reads which copies of the selected item run now, whoever started them, and how far each
    /// is; true when any runs.
    bool follow_running_copies();
    /// Asks the selected item's running copies to stop.
    void stop_running_copies() const;

private:
    // What a save would write, to tell whether anything was changed.
    struct state {
        std::vector<taskstore::task_item> items;
        bool runs_once = true;
        bool hides_window = false;
        bool catches_up = false;
        std::string report_url;
        bool report_start = false;
        bool operator==(const state&) const = default;
    };
    state current() const;
    taskstore::task_table with_edits() const;
    /// Writes catch_up, the report's address and what the items leave out to options.ini when
    /// they differ from what the file holds, other lines kept.
    bool save_options() const;

    editor_services services_;
    taskstore::task_table table_;
    // The task as last loaded or saved, and where each item stood in it, so that a save keeps
    // what the runner wrote since and its ledger follows the items.
    taskstore::task_table baseline_;
    taskstore::item_origins origins_;
    std::vector<std::string> entries_;
    std::array<std::optional<editor_values>, taskstore::max_items> edits_{};
    int selected_ = 0;
    bool runs_once_ = true;
    bool hides_window_ = false;
    bool catches_up_ = false;
    taskstore::report_settings report_;
    item_leave_outs leave_outs_;
    state clean_;
    // settings.ini as last followed, so that only a change of it is read under the lock.
    std::optional<std::string> settings_seen_;
    taskstore::run_journal journal_;
    // The copies run now that had not ended when last looked at, by job id, and where they go.
    struct run_now_job {
        std::string id;
        failed_copy destination;
    };
    std::vector<run_now_job> run_now_jobs_;
    std::vector<failed_copy> run_now_failures_;
    /// The selected item's copies running now, by destination, with their estimates.
    struct running_copy {
        int destination = 0;
        std::string id;
        taskstore::progress_estimate estimate;
        bool stopping = false;
    };
    std::vector<running_copy> running_;
};

} // namespace telmaris::config
