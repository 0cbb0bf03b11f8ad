#pragma once

#include "taskstore/calendar_date.h"
#include "taskstore/task_table.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace telmaris::test::stress {

/// An item as the driver made it: what the files must say about it after every save.
struct expected_item {
    std::string source;
    int keep = 1;
    /// The lowest keep count the item had: raising it makes no copies, so only this many of
    /// its newest copies must be there.
    int least_keep = 1;
    /// False for an item added to a task just emptied in the same window: it takes over the
    /// deleted item's copy counts, so its first rotation may take a copy early.
    bool counts_from_zero = true;
};

/// Looks at the program folder and the shared destination after every save, and at the end
/// tells what went wrong: a task that does not load or is not the one saved, a run date that went
/// backwards, a copy deleted that was not its item's to delete, a ledger record naming a copy
/// that is gone or belongs to another item.
class disk_watch {
public:
    disk_watch(std::filesystem::path program_folder, std::filesystem::path destination);

    /// Just before an edit and its save, so that a run date Monitor moved on is seen before a
    /// save could take it back.
    void before_edit(const std::vector<expected_item>& task) { look(task, {}, {}); }

    /// After a save: `task` is what the driver saved, `set_dates` the sources whose run date it
    /// set in this save, `deleted` the sources it deleted.
    void after_save(const std::vector<expected_item>& task, const std::set<std::string>& set_dates,
                    const std::vector<std::string>& deleted);

    /// Once Monitor has stopped: the last look and the checks that need the end state.
    void finish(const std::vector<expected_item>& task);

    const std::vector<std::string>& violations() const { return violations_; }
    void print_figures() const;

private:
    void look(const std::vector<expected_item>& task, const std::set<std::string>& set_dates,
              const std::vector<std::string>& deleted);
    void check_task(const taskstore::task_table& table, const std::vector<expected_item>& task);
    void see_copies();
    void check_ledger(const taskstore::task_table& table);
    void violation(std::string what);

    std::filesystem::path folder_;
    std::filesystem::path destination_;
    int saves_ = 0;
    std::vector<std::string> violations_;
    /// The last run date seen for each source.
    std::map<std::string, taskstore::calendar_date> run_dates_;
    int date_advances_ = 0;
    /// Every copy path ever seen in the destination, by the name of the source it copies.
    std::map<std::string, std::set<std::string>> seen_copies_;
    /// Copies that were on the disk when their item was deleted and still at the next look, when
    /// any rotation decided before the deletion is done; none may go afterwards.
    std::set<std::string> orphaned_copies_;
    std::set<std::string> orphans_to_confirm_;
    std::set<std::string> copies_at_end_;
    std::size_t ledger_records_at_end_ = 0;
    taskstore::calendar_date last_copy_day_{};
};

} // namespace telmaris::test::stress
