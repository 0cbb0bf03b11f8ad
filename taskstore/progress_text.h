#pragma once

#include "jobs/job_progress.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

// The words for a running copy's progress, the same in Monitor and Config.
namespace telmaris::taskstore {

/// "скопировано 120 из 3000 файлов, 4,5 из 120 МБ"; what is done is never shown past the total.
/// An archive's: "создаётся архив: 12 МБ; исходных файлов 3000, 120 МБ", its size being no share.
std::string progress_words(const jobs::job_progress& progress);

/// "около 5 мин", "около 1 ч 20 мин", "меньше минуты": never "0".
std::string time_left_words(std::int64_t seconds);

/// Follows the readings of one copy and estimates the time left only once its rate has held for a
/// minute: the rate of each half of the last minute within a quarter of the whole minute's. An
/// estimate from the first seconds, or from a rate that jumps or stalls, is worse than none.
class progress_estimate {
public:
    /// A reading, taken at its own `updated`; one older than the last is passed over.
    void add(const jobs::job_progress& reading);
    /// Seconds left at the last reading's rate; nothing while the rate is not steady, nor for an
    /// archive.
    std::optional<std::int64_t> seconds_left() const;
    /// The words of the last reading, and the time left when there is an estimate; empty before
    /// any reading.
    std::string text() const;
    /// The same, short: "скопировано 40 %, осталось около 5 мин", "создаётся архив: 12 МБ".
    std::string short_text() const;

private:
    struct sample {
        std::int64_t at = 0;
        std::int64_t bytes = 0;
    };
    std::optional<double> rate_between(std::int64_t from, std::int64_t to) const;

    std::optional<jobs::job_progress> last_;
    std::deque<sample> samples_;
};

/// A running copy's words on a status line: "останавливается…" once its stop is asked for,
/// "подсчёт файлов" before its first reading, else the estimate's text, or its short text.
std::string running_copy_words(const progress_estimate& estimate, bool stopping,
                               bool short_form = false);

} // namespace telmaris::taskstore
