#pragma once

#include <cstdint>
#include <optional>

// What an item's schedule code means, decoded here alone: the run date's advance, the period
// between copies and "один раз" are each read from the decoded form, never from the number.
namespace telmaris::taskstore {

enum class schedule_kind {
    once,           ///< 0 "один раз", -1 (none chosen) and any code the list lacks
    every_days,     ///< 1 to 5, and 8 (weekly): a fixed number of days from the run
    except_weekend, ///< 6: the next day that is neither a Saturday nor a Sunday
    except_sunday,  ///< 7: the next day that is not a Sunday
    monthly,        ///< 9: the run date's own day number one month on
};

struct schedule_rule {
    schedule_kind kind = schedule_kind::once;
    int days = 0; ///< for `every_days`: how many days from the run
    bool operator==(const schedule_rule&) const = default;
};

/// The rule schedule code `code` stands for, as a task file holds it.
schedule_rule decode_schedule(std::int16_t code);

/// The days between two copies its schedule code means (over a weekend for `except_weekend`, the
/// longest month for `monthly`); nothing for `once`.
std::optional<int> period_days(std::int16_t frequency);

} // namespace telmaris::taskstore
