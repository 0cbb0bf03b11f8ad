#pragma once

#include "monitor/failure_notices.h"

#include <optional>
#include <string>
#include <vector>

namespace telmaris::monitor {

/// A destination of an item whose newest kept copy is older than its schedule allows.
struct overdue_copy {
    int item = 0;
    std::string source;
    int destination = 0;
    std::optional<std::string>
        newest;   ///< when its newest kept copy was made, as the journal has it
    int days = 0; ///< how old that copy is, or how long none was made
    bool operator==(const overdue_copy&) const = default;
};

/// "Пункт 1 (/docs), место назначения 1 — последняя копия: 01.04.2021 10:30 — 11 дней назад", or
/// "… — копий не было 8 дней" when there never was one.
std::string late_copy_text(const overdue_copy& late);

/// The notification of late copies newly found; nothing when there are none.
std::optional<failure_notice> late_copy_notice(const std::vector<overdue_copy>& found);

} // namespace telmaris::monitor
