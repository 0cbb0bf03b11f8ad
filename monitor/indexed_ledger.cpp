/*
 * Keeps ledger records oldest first and finds them by a hash of their path's last step or by item
 * and destination. append() stores a record and returns its index key, which the constructor puts
 * in a sorted vector and add() in a multimap, so naming() searches both. Taking a record only
 * marks it, which keeps positions valid until add() lays the ledger out anew; pointers from
 * naming() must not be kept past that.
 */
#include "monitor/indexed_ledger.h"

#include "monitor/rotation.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace telmaris::monitor {
namespace {

// A ledger read from the disk may hold any numbers: each pair its own key.
std::int64_t pair_key(int item, int destination) {
    // Item 3 and destination 2 give 3 * 4294967296 + 2 = 12884901890. The unsigned cast keeps a
    // negative destination within the lower 32 bits.
    return static_cast<std::int64_t>(item) * (std::int64_t{1} << 32) +
           static_cast<std::uint32_t>(destination);
}

bool dotted(std::string_view step) {
    return step == "." || step == "..";
}

} // namespace

indexed_ledger::indexed_ledger(taskstore::copy_ledger records) {
    by_step_.reserve(records.size());
    for (taskstore::ledger_record& record : records) {
        if (const std::optional<step_at> named = append(std::move(record))) {
            by_step_.push_back(*named);
        }
    }
    std::sort(by_step_.begin(), by_step_.end());
}

std::optional<indexed_ledger::step_at> indexed_ledger::append(taskstore::ledger_record record) {
    entries_.push_back({std::move(record)});
    const std::size_t at = entries_.size() - 1;
    const std::string_view step = last_step(entries_[at].record.path);
    if (dotted(step)) {
        dotted_.push_back(at);
        return std::nullopt;
    }
    return step_at(std::hash<std::string_view>{}(step), at);
}

// Dotted records come first, then those read, then those added, so the result as a whole is not in
// order of age.
std::vector<const taskstore::ledger_record*> indexed_ledger::naming(std::string_view name) const {
    std::vector<const taskstore::ledger_record*> found;
    const auto take_if_left = [&](std::size_t at) {
        if (!entries_[at].taken) {
            found.push_back(&entries_[at].record);
        }
    };
    for (const std::size_t at : dotted_) {
        take_if_left(at);
    }
    const auto named = std::equal_range(
        by_step_.begin(), by_step_.end(),
        step_at(std::hash<std::string_view>{}(name), 0),
        [](const auto& a, const auto& b) { return a.first < b.first; });
    // Steps of other names can share a hash.
    const auto take_if_named = [&](std::size_t at) {
        if (last_step(entries_[at].record.path) == name) {
            take_if_left(at);
        }
    };
    for (auto it = named.first; it != named.second; ++it) {
        take_if_named(it->second);
    }
    const auto added = added_.equal_range(std::hash<std::string_view>{}(name));
    for (auto it = added.first; it != added.second; ++it) {
        take_if_named(it->second);
    }
    return found;
}

std::optional<std::string> indexed_ledger::take_oldest(int item, int destination) {
    // Held by reference, so the next search resumes where this one stopped. Entries before it are
    // taken or belong to other pairs, and new ones join at the end, so none is missed.
    std::size_t& from = oldest_from_[pair_key(item, destination)];
    for (; from < entries_.size(); ++from) {
        entry& candidate = entries_[from];
        if (!candidate.taken && candidate.record.item == item &&
            candidate.record.destination == destination) {
            candidate.taken = true;
            ++taken_;
            return candidate.record.path;
        }
    }
    return std::nullopt;
}

// Of 10 entries, 5 taken are still carried along; with 6 the ledger is rebuilt, which also drops
// the positions in oldest_from_ that the new numbering would make wrong.
void indexed_ledger::add(taskstore::ledger_record record) {
    // Most of it taken out, the rest is laid out anew rather than carried along.
    if (taken_ > entries_.size() / 2) {
        *this = indexed_ledger(std::move(*this).records());
    }
    if (const std::optional<step_at> named = append(std::move(record))) {
        added_.insert(*named);
    }
}

taskstore::copy_ledger indexed_ledger::records() const& {
    taskstore::copy_ledger left;
    for (const entry& e : entries_) {
        if (!e.taken) {
            left.push_back(e.record);
        }
    }
    return left;
}

std::string indexed_ledger::text() const {
    taskstore::record_writer writer;
    for (const entry& e : entries_) {
        if (!e.taken) {
            taskstore::write_ledger_record(writer, e.record);
        }
    }
    return std::move(writer).content();
}

// The moved-from records stay in entries_ unmarked, so the ledger must not be read afterwards.
taskstore::copy_ledger indexed_ledger::records() && {
    taskstore::copy_ledger left;
    left.reserve(entries_.size());
    for (entry& e : entries_) {
        if (!e.taken) {
            left.push_back(std::move(e.record));
        }
    }
    return left;
}

} // namespace telmaris::monitor
