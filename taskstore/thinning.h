#pragma once

#include "taskstore/calendar_date.h"

#include <optional>
#include <vector>

// Thinning a destination's dated copies by age: going back from the newest, the newest copy of
// each of the last D days, W ISO weeks, M months and Y years is kept, and every other goes.
namespace telmaris::taskstore {

/// How many days, weeks, months and years keep their newest copy.
struct thinning_rule {
    int days = 0;
    int weeks = 0;
    int months = 0;
    int years = 0;
    bool operator==(const thinning_rule&) const = default;
};

enum class keep_bucket { day, week, month, year };

/// What the rule does to one copy.
struct copy_fate {
    enum class kind {
        kept,      ///< held by `kept_by`
        removed,   ///< held by nothing; `no_longer` is the widest bucket that could have held it
        untouched, ///< no day to judge it by, or a rule that keeps nothing by age
    };
    kind what = kind::untouched;
    std::vector<keep_bucket> kept_by; ///< day first, year last
    std::optional<keep_bucket> no_longer;
    bool operator==(const copy_fate&) const = default;
};

/// The fate of each copy of one destination, given in ledger order (oldest first) by the day its
/// name carries (nothing for a name without one). Copies of one day are ordered by the ledger.
/// A rule of all zeros keeps every copy, as no rule at all would.
std::vector<copy_fate> thin_copies(const std::vector<std::optional<calendar_date>>& days,
                                   const thinning_rule& rule);

/// The ISO week of `date` (Monday first; week 1 holds the year's first Thursday) as
/// year * 100 + week, the year being the one its Thursday falls in.
int iso_week(calendar_date date);

} // namespace telmaris::taskstore
