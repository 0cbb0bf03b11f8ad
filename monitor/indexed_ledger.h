#pragma once

#include "taskstore/copy_ledger.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace telmaris::monitor {

/// The ledger with its records found by the last step of their paths, so that the records that
/// may name a copy are found without looking at the others. While copies are credited, records
/// are taken out and added; none moves, so taking one costs nothing of the others, and the same
/// ledger serves credit after credit, laid out anew only once most of it has been taken out.
class indexed_ledger {
public:
    explicit indexed_ledger(taskstore::copy_ledger records);
    indexed_ledger(const indexed_ledger&) = delete;
    indexed_ledger& operator=(const indexed_ledger&) = delete;
    indexed_ledger(indexed_ledger&&) = default;
    indexed_ledger& operator=(indexed_ledger&&) = default;

    /// The records left that may name a place called `name` once normalised (see may_name).
    std::vector<const taskstore::ledger_record*> naming(std::string_view name) const;

    /// Takes out the oldest record left of `item` at `destination`: its path, or nothing.
    std::optional<std::string> take_oldest(int item, int destination);

    /// Adds a record after every other, as the newest.
    void add(taskstore::ledger_record record);

    /// The records left, oldest first.
    taskstore::copy_ledger records() const&;
    /// The same, moved out of a ledger that is done with.
    taskstore::copy_ledger records() &&;

    /// The records left as the ledger file holds them.
    std::string text() const;

private:
    struct entry {
        taskstore::ledger_record record;
        bool taken = false;
    };
    /// The hash of a record's last step, and the record's position.
    using step_at = std::pair<std::size_t, std::size_t>;

    /// Appends `record` as the newest entry: its step_at, or nothing when its last step is "."
    /// or ".." and it is kept among the dotted ones.
    std::optional<step_at> append(taskstore::ledger_record record);

    // A deque keeps each record where it is as records are added.
    std::deque<entry> entries_;
    /// The hashes of the last steps of the records read, sorted, each with its record's
    /// position: one allocation and integer comparisons for the whole ledger.
    std::vector<step_at> by_step_;
    /// Records added since, by the hash of their last step, and those whose last step is "." or
    /// ".." (any name may be theirs).
    std::unordered_multimap<std::size_t, std::size_t> added_;
    std::vector<std::size_t> dotted_;
    std::size_t taken_ = 0;
    /// Per item and destination, where the search for its oldest record left starts.
    std::unordered_map<std::int64_t, std::size_t> oldest_from_;
};

} // namespace telmaris::monitor
