#pragma once

#include "monitor/schedule.h"

#include <optional>
#include <set>
#include <string>

namespace telmaris::monitor {

enum class copy_outcome {
    succeeded,
    warning, ///< kept, with some source files left out
    failed,  ///< failed or never started
};

/// How things stand for the runner's window: the last copy and its outcome, the failures since
/// start, and the item due next. Texts in the window's own words.
class run_status {
public:
    /// A copy of the item with `source` ended in `minute`.
    void copy_ended(const std::string& source, copy_outcome outcome, const tick_minute& minute);
    void set_next(std::optional<due_time> next) { next_ = std::move(next); }

    /// "Последнее копирование: 22.12.2026 09:00 — успешно"; "Копий ещё не было" before any.
    std::string last_copy_text() const;
    /// "Ошибок: 1": the copies that failed since the program started.
    std::string failures_text() const;
    /// "Следующее: 23.12.2026 09:00", or "Следующее: нет" when no item can be due.
    std::string next_text() const;
    /// A failure shows until the next success of the item that failed.
    bool shows_failure() const { return !failing_sources_.empty(); }

private:
    struct last_copy {
        tick_minute minute;
        copy_outcome outcome;
    };
    std::optional<last_copy> last_;
    std::optional<due_time> next_;
    int failures_ = 0;
    std::set<std::string> failing_sources_;
};

} // namespace telmaris::monitor
