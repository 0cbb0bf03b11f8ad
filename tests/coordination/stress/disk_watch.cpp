/*
 * Checks the state on disk against what the driver expects, one look at a time, and collects every
 * disagreement as a violation. Each look takes the task lock, loads the task, compares it with the
 * expected items, follows run dates, lists the destination and checks the ledger. What earlier
 * looks saw is kept in the members, so later looks can notice dates going back and copies
 * disappearing. finish must run after the last save and before print_figures, because it fills the
 * set of copies that survived.
 */
#include "tests/coordination/stress/disk_watch.h"

#include "taskstore/copy_ledger.h"
#include "taskstore/task_file_error.h"
#include "taskstore/task_files.h"
#include "taskstore/task_lock.h"
#include "taskstore/task_table.h"

#include <algorithm>
#include <iostream>
#include <utility>

namespace telmaris::test::stress {
namespace {

// Copies are named after their source's folder name, then "_" and the day of the copy.
constexpr std::size_t date_suffix = 11;

std::string name_of(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// Cuts the 11-character suffix: a 15-character name leaves its first 4 characters. A name of 11
// characters or fewer has no room for a source name and comes back whole.
std::string source_name_of_copy(const std::string& copy_path) {
    const std::string name = name_of(copy_path);
    return name.size() > date_suffix ? name.substr(0, name.size() - date_suffix) : name;
}

// Parses the last 10 characters, the suffix without its "_". The result is empty for a name that
// is too short.
std::optional<taskstore::calendar_date> day_of_copy(const std::string& copy_path) {
    const std::string name = name_of(copy_path);
    return name.size() > date_suffix ? taskstore::parse_date_text(name.substr(name.size() - 10))
                                     : std::nullopt;
}

} // namespace

disk_watch::disk_watch(std::filesystem::path program_folder, std::filesystem::path destination)
    : folder_(std::move(program_folder)), destination_(std::move(destination)) {}

// Prints at once, so the message stands in the output beside the save it followed, and only then
// moves the text into the list.
void disk_watch::violation(std::string what) {
    std::cout << "VIOLATION after save " << saves_ << ": " << what << '\n';
    violations_.push_back(std::move(what));
}

void disk_watch::after_save(const std::vector<expected_item>& task,
                            const std::set<std::string>& set_dates,
                            const std::vector<std::string>& deleted) {
    ++saves_;
    look(task, set_dates, deleted);
}

// The lock is held until the function returns, so the task, the destination and the ledger are all
// read under the same hold. A task that can't be locked or loaded ends the look early, since the
// later checks need the table.
void disk_watch::look(const std::vector<expected_item>& task,
                      const std::set<std::string>& set_dates,
                      const std::vector<std::string>& deleted) {
    // Under the lock Monitor is between two whole steps: files, ledger and copies agree.
    const auto lock = taskstore::lock_task_files(folder_);
    if (!lock) {
        violation("the task lock could not be had");
        return;
    }
    taskstore::task_table table;
    // When no task files exist and none are expected, the look goes on with the table as
    // constructed, so the copy and ledger checks still run.
    try {
        taskstore::load_task(folder_, table);
    } catch (const taskstore::file_not_found& error) {
        // Saving an empty task leaves no task files; that is the only time there are none.
        if (!task.empty()) {
            violation(std::string("the task files are gone: ") + error.what());
            return;
        }
    } catch (const taskstore::task_file_error& error) {
        violation(std::string("the task files do not load: ") + error.what());
        return;
    }
    check_task(table, task);
    for (int k = 1; k <= table.item_count(); ++k) {
        const taskstore::task_item& item = table.item(k);
        const auto date = taskstore::parse_date_text(item.run_date);
        if (!date) {
            violation("item " + item.source + " has no run date: " + item.run_date);
            continue;
        }
        // A date the driver set itself, or the first one seen for a source, becomes the new
        // baseline without being judged. Only later changes count as an advance or a step back.
        const auto last = run_dates_.find(item.source);
        if (set_dates.contains(item.source) || last == run_dates_.end()) {
            run_dates_[item.source] = *date;
            continue;
        }
        if (*date < last->second) {
            violation("the run date of " + item.source + " went back from " +
                      taskstore::date_text(last->second) + " to " + item.run_date);
        } else if (*date > last->second) {
            ++date_advances_;
        }
        // Stored even after a step back, so one regression is reported once and not again at every
        // later look.
        last->second = *date;
    }
    see_copies();
    // The order of these three loops gives a deleted item's copies one look of grace. A copy noted
    // at look 1 is confirmed at look 2 if it still exists, and its absence is a violation from
    // look 3 on.
    for (const std::string& copy : orphaned_copies_) {
        if (!std::filesystem::exists(copy)) {
            violation("a copy of a deleted item was deleted: " + copy);
        }
    }
    // The exchange empties the pending set before the loop below refills it with this look's
    // deletions.
    for (const std::string& copy : std::exchange(orphans_to_confirm_, {})) {
        if (std::filesystem::exists(copy)) {
            orphaned_copies_.insert(copy);
        }
    }
    for (const std::string& source : deleted) {
        // see_copies has already run in this look, so copies made just before the deletion are
        // included. A source without copies merely gets an empty entry, which adds nothing to the
        // totals.
        for (const std::string& copy : seen_copies_[name_of(source)]) {
            if (std::filesystem::exists(copy)) {
                orphans_to_confirm_.insert(copy);
            }
        }
    }
    check_ledger(table);
}

void disk_watch::check_task(const taskstore::task_table& table,
                            const std::vector<expected_item>& task) {
    // Table items count from 1 and the vector from 0, so item 1 is compared with task[0]. Equal
    // sizes are required first, which keeps the index inside the vector.
    bool same = table.kolvo == static_cast<int>(task.size());
    for (int k = 1; same && k <= table.kolvo; ++k) {
        const expected_item& expected = task[static_cast<std::size_t>(k - 1)];
        same = table.item(k).source == expected.source && table.item(k).keep1 == expected.keep;
    }
    if (!same) {
        violation("the task on the disk is not the task saved (" + std::to_string(table.kolvo) +
                  " items, " + std::to_string(task.size()) + " saved)");
    }
}

void disk_watch::see_copies() {
    // With the error code, a destination that can't be opened gives an empty listing instead of an
    // exception.
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(destination_, error)) {
        const std::string copy = entry.path().string();
        seen_copies_[source_name_of_copy(copy)].insert(copy);
        // Moves forward only, because the directory is listed in no particular order.
        if (const auto day = day_of_copy(copy); day && *day > last_copy_day_) {
            last_copy_day_ = *day;
        }
    }
}

void disk_watch::check_ledger(const taskstore::task_table& table) {
    const std::optional<taskstore::copy_ledger> ledger = taskstore::read_ledger(folder_);
    if (!ledger) {
        violation("the ledger cannot be read");
        return;
    }
    ledger_records_at_end_ = ledger->size();
    // A copy recorded twice is a run made twice in one day, or a copy credited twice.
    std::set<std::string> recorded;
    for (const taskstore::ledger_record& record : *ledger) {
        if (!recorded.insert(record.path).second) {
            violation("the ledger names one copy twice: " + record.path);
        }
        if (!std::filesystem::exists(record.path)) {
            violation("the ledger names a copy that is gone: " + record.path);
        }
        // The range test comes first so that table.item is never asked for a number outside 1 to
        // kolvo.
        if (record.item < 1 || record.item > table.kolvo ||
            source_name_of_copy(record.path) != name_of(table.item(record.item).source)) {
            violation("ledger record " + std::to_string(record.item) + " names " + record.path +
                      ", which is not that item's copy");
        }
    }
}

void disk_watch::finish(const std::vector<expected_item>& task) {
    // Two looks are needed: the first confirms the copies of items deleted in the last save, and
    // the second checks that they are still there.
    look(task, {}, {});
    look(task, {}, {});
    for (const auto& [name, copies] : seen_copies_) {
        for (const std::string& copy : copies) {
            if (std::filesystem::exists(copy)) {
                copies_at_end_.insert(copy);
            }
        }
    }
    // Rotation takes an item's oldest copies only: at least its newest `least_keep` remain.
    for (const expected_item& item : task) {
        if (!item.counts_from_zero) {
            continue;
        }
        const std::set<std::string>& seen = seen_copies_[name_of(item.source)];
        const auto kept = static_cast<std::size_t>(
            std::count_if(seen.begin(), seen.end(), [this](const std::string& copy) {
                return copies_at_end_.contains(copy);
            }));
        // An item can't keep more copies than were made: with a least keep of 3, 2 copies seen
        // make 2 due, while 5 seen make 3 due.
        const std::size_t due = std::min(seen.size(), static_cast<std::size_t>(item.least_keep));
        if (kept < due) {
            violation(item.source + " keeps " + std::to_string(kept) + " copies of " +
                      std::to_string(seen.size()) + " made, fewer than its least keep count " +
                      std::to_string(item.least_keep));
        }
    }
}

void disk_watch::print_figures() const {
    std::size_t seen = 0;
    for (const auto& [name, copies] : seen_copies_) {
        seen += copies.size();
    }
    // The rotated figure can't go below zero, since copies_at_end_ is filled only from
    // seen_copies_. Before finish has run it would count every seen copy as rotated.
    std::cout << "saves done (the first before Monitor started): " << saves_ << '\n'
              << "item runs seen (run date moved on by Monitor): " << date_advances_ << '\n'
              << "copies made (seen in the destination): " << seen << '\n'
              << "copies rotated (seen, gone at the end): " << seen - copies_at_end_.size() << '\n'
              << "copies of deleted items kept: " << orphaned_copies_.size() << '\n'
              << "ledger records at the end: " << ledger_records_at_end_ << '\n'
              << "last copy made on: " << taskstore::date_text(last_copy_day_) << '\n'
              << "violations: " << violations_.size() << '\n';
}

} // namespace telmaris::test::stress
