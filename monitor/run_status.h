#pragma once

#include "monitor/schedule.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace telmaris::monitor {

/// What the tray icon shows: idle, copying, or that the last copy failed.
enum class run_state { idle, copying, last_failed };

enum class copy_outcome {
    succeeded,
    warning, ///< kept, with some source files left out
    failed,  ///< failed or never started
    stopped, ///< stopped on request: neither a failure nor a copy
};

/// One copy as the window names it: the item, its source and the destination (1 or 2).
struct copy_target {
    int item = 0;
    std::string source;
    int destination = 0;
};

/// A copy put to wait for its destination folder to appear or its remote to answer.
struct destination_wait {
    int item = 0;
    int destination = 0; ///< 1 or 2
    std::string folder;
    tick_minute since; ///< when the wait began
};

/// How things stand for the runner's window: the copies running, the last copy and its outcome,
/// the failures since start, and the item due next. Texts in the window's own words.
class run_status {
public:
    /// A copy of `target` ended in `minute`; `reason` says why when it failed. A linked copy
    /// gives the bytes it copied.
    void copy_ended(const copy_target& target, copy_outcome outcome, const tick_minute& minute,
                    const std::string& reason = {}, std::optional<long long> new_bytes = {});
    /// The next copy due, and the item it copies (0 when not known).
    void set_next(std::optional<due_time> next, int item = 0) {
        next_ = std::move(next);
        next_item_ = item;
    }
    void set_running(std::size_t copies) { running_ = copies; }
    /// The late copies, told in red until a copy is made.
    void set_late(std::vector<std::string> texts) { late_ = std::move(texts); }

    /// The copies waiting for their destinations, by item.
    void set_waiting(std::vector<destination_wait> waits) { waits_ = std::move(waits); }

    /// "Программа находится в режиме ожидания", or "Выполняется копий: 2" while copies run; then
    /// a line for each waiting copy: "Пункт 1, место назначения 2 ждёт: «E:\Backup» с 03.01.2027
    /// 16:32".
    std::string activity_text() const;
    /// "Последнее копирование: 22.12.2026 09:00 — успешно", with ", новых данных: 0,4 МБ" for a
    /// linked copy; "Копий ещё не было" before any, nothing while late lines show.
    std::string last_copy_text() const;
    /// "Пункт 1 (/docs), место назначения 2": what the last copy copied; empty before any.
    std::string last_target_text() const;
    /// "Ошибок: 1": the copies that failed since the program started.
    std::string failures_text() const;
    /// For each item and destination whose last copy failed: "Пункт 1 (/docs), место назначения 2
    /// — с ошибкой", and after a line break the reason, so that a long one adds no width.
    std::vector<std::string> failing_texts() const;
    /// "Следующее: 23.12.2026 09:00", or "Следующее: нет" when no item can be due.
    std::string next_text() const;
    /// "Следующее: пункт 2, 23.12.2026 09:00", or "Следующее: нет" when no item can be due.
    std::string next_item_text() const;
    /// Copying while any copy runs, else whether the last copy failed.
    run_state state() const;
    /// The tray's tooltip, at most `limit` characters (Windows cuts a tray's tooltip at 127): the
    /// activity, the item due next, each running copy's `progress` and the last copy (when, which
    /// item, how it went), a line each, in that order; a line that no longer fits is left out,
    /// the window shows it whole.
    std::string tooltip_text(const std::vector<std::string>& progress,
                             std::size_t limit = 127) const;
    /// A failure shows until the next success of the item and destination that failed.
    bool shows_failure() const { return !failing_.empty(); }
    /// One line for each late copy (late_copy_text).
    const std::vector<std::string>& late_texts() const { return late_; }
    bool shows_late() const { return !late_.empty(); }
    bool last_copy_failed() const { return last_ && last_->outcome == copy_outcome::failed; }

private:
    struct last_copy {
        tick_minute minute;
        copy_outcome outcome;
        copy_target target;
        std::optional<long long> new_bytes;
    };
    /// What failed: the item, its source and the destination.
    using copy_key = std::tuple<int, std::string, int>;
    std::optional<last_copy> last_;
    std::optional<due_time> next_;
    int next_item_ = 0;
    std::size_t running_ = 0;
    int failures_ = 0;
    /// The reason of each copy whose last try failed.
    std::map<copy_key, std::string> failing_;
    std::vector<std::string> late_;
    std::vector<destination_wait> waits_;
};

} // namespace telmaris::monitor
