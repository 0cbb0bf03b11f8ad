#pragma once

#include "platform/file_ops.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/last_copies.h"
#include "taskstore/options_file.h"
#include "tests/e2e/monitor_program.h"

#include <cstdint>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace telmaris::test {

/// How many names the file at `path` has (per system).
unsigned link_count(const std::filesystem::path& path);

/// Whether `a` and `b` are names of one file.
inline bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    const std::optional<std::string> first = platform::entry_identity(a);
    return first && first == platform::entry_identity(b);
}

/// A folder item whose dated copies may link, and the steps between its copies. mode.txt is
/// there to have its mode or attributes changed.
class linked_copies : public monitor_program {
protected:
    linked_copies() {
        std::filesystem::create_directories(src / "sub");
        write_file(src / "same.txt", "unchanged");
        write_file(src / "changed.txt", "old");
        write_file(src / "gone.txt", "gone");
        write_file(src / "mode.txt", "mode");
        write_file(src / "sub" / "deep.txt", "deep");
    }

    void link_unchanged(const std::filesystem::path& folder) {
        taskstore::options options;
        options.set_all("link_unchanged", {platform::path_text(folder)});
        ASSERT_TRUE(taskstore::write_options(program.path(), options));
    }

    void save_keeping(int keep, const std::filesystem::path& dest) {
        taskstore::task_item item = folder_item(src, dest);
        item.keep1 = static_cast<std::int16_t>(keep);
        save({item});
    }

    std::filesystem::path todays_copy(const std::filesystem::path& dest) const {
        return dest / ("src_" + today);
    }

    /// Today's copy in `dest` renamed as made on `day`, and its ledger record with it: the copy a
    /// run on another day would have left.
    std::filesystem::path made_on(const std::string& day, const std::filesystem::path& dest) {
        const std::filesystem::path copy = todays_copy(dest);
        const std::filesystem::path older = dest / ("src_" + day);
        std::filesystem::rename(copy, older);
        taskstore::copy_ledger records = ledger();
        for (taskstore::ledger_record& record : records) {
            if (record.path == platform::path_text(copy)) {
                record.path = platform::path_text(older);
            }
        }
        EXPECT_TRUE(taskstore::write_ledger(program.path(), records));
        return older;
    }

    std::vector<std::string> journal_details(taskstore::journal_event event) const {
        std::vector<std::string> details;
        for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
            if (record.entry.event == event) {
                details.push_back(record.entry.detail);
            }
        }
        return details;
    }

    /// The ledger's records of item 1 at destination 1, by their paths.
    taskstore::copy_ledger recorded(const std::vector<std::filesystem::path>& copies) const {
        taskstore::copy_ledger records;
        for (const std::filesystem::path& copy : copies) {
            records.push_back({1, 1, platform::path_text(copy)});
        }
        return records;
    }

    std::filesystem::path src = disk / "src";
};

} // namespace telmaris::test
