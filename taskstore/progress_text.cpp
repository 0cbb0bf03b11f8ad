/*
 * Words the progress of a running copy in Russian and estimates the time it still needs. Readings
 * go in through progress_estimate::add, which keeps about a minute of byte counts; seconds_left
 * derives a rate from them, and the text methods append the time only when that rate is steady.
 * Until enough readings have been added, the words show progress without a time. An archive gets
 * wording of its own and no estimate.
 */
#include "taskstore/progress_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace telmaris::taskstore {
namespace {

constexpr std::int64_t steady_window = 60;
constexpr double steady_bound = 0.25;
constexpr double mebibyte = 1024.0 * 1024.0;

// After "из": "из 1 файла", "из 21 файла", but "из 11 файлов", "из 3 файлов".
const char* files_word(std::int64_t count) {
    return count % 10 == 1 && count % 100 != 11 ? "файла" : "файлов";
}

// One decimal, written with a comma, while a tenth still tells something.
std::string megabytes(std::int64_t bytes) {
    const double value = static_cast<double>(bytes) / mebibyte;
    char text[32];
    // 1572864 bytes are 1.5 MiB and give "1,5", while 12.4 MiB gives "12".
    if (value < 10) {
        std::snprintf(text, sizeof text, "%.1f", value);
    } else {
        std::snprintf(text, sizeof text, "%.0f", value);
    }
    std::string words = text;
    std::replace(words.begin(), words.end(), '.', ',');
    return words;
}

} // namespace

std::string progress_words(const jobs::job_progress& progress) {
    if (progress.archive) {
        return "создаётся архив: " + megabytes(progress.bytes_done) + " МБ; исходных файлов " +
               std::to_string(progress.files_total) + ", " + megabytes(progress.bytes_total) +
               " МБ";
    }
    // Held to the totals, so the words cannot say that more was copied than there is.
    const std::int64_t files = std::min(progress.files_done, progress.files_total);
    const std::int64_t bytes = std::min(progress.bytes_done, progress.bytes_total);
    return "скопировано " + std::to_string(files) + " из " + std::to_string(progress.files_total) +
           ' ' + files_word(progress.files_total) + ", " + megabytes(bytes) + " из " +
           megabytes(progress.bytes_total) + " МБ";
}

std::string time_left_words(std::int64_t seconds) {
    if (seconds < 60) {
        return "меньше минуты";
    }
    // Whole minutes, rounded up: an estimate that ends before the copy does is the one noticed.
    const std::int64_t minutes = (seconds + 59) / 60;
    if (minutes < 60) {
        return "около " + std::to_string(minutes) + " мин";
    }
    std::string words = "около " + std::to_string(minutes / 60) + " ч";
    if (minutes % 60 != 0) {
        words += ' ' + std::to_string(minutes % 60) + " мин";
    }
    return words;
}

void progress_estimate::add(const jobs::job_progress& reading) {
    // A reading older than the last is dropped, which keeps the samples in time order;
    // rate_between relies on that when it stops at the first later one.
    if (last_ && reading.updated < last_->updated) {
        return;
    }
    last_ = reading;
    // A second reading of the same moment replaces the byte count, so each moment has one sample.
    if (!samples_.empty() && samples_.back().at == reading.updated) {
        samples_.back().bytes = reading.bytes_done;
    } else {
        samples_.push_back({reading.updated, reading.bytes_done});
    }
    // One sample at or before the window's start is kept, so the window is always covered.
    while (samples_.size() > 2 && samples_[1].at <= reading.updated - steady_window) {
        samples_.pop_front();
    }
}

std::optional<double> progress_estimate::rate_between(std::int64_t from, std::int64_t to) const {
    // The bytes at a moment: those of the last sample taken by then.
    const auto bytes_at = [&](std::int64_t moment) -> std::optional<std::int64_t> {
        std::optional<std::int64_t> bytes;
        for (const sample& s : samples_) {
            if (s.at > moment) {
                break;
            }
            bytes = s.bytes;
        }
        return bytes;
    };
    const std::optional<std::int64_t> start = bytes_at(from);
    const std::optional<std::int64_t> end = bytes_at(to);
    // No sample at or before `from` means the readings do not reach back far enough to give a
    // rate.
    if (!start || !end || to <= from) {
        return std::nullopt;
    }
    return static_cast<double>(*end - *start) / static_cast<double>(to - from);
}

std::optional<std::int64_t> progress_estimate::seconds_left() const {
    if (!last_ || last_->archive || last_->bytes_done >= last_->bytes_total) {
        return std::nullopt;
    }
    const std::int64_t now = last_->updated;
    const std::int64_t half = now - steady_window / 2;
    const std::optional<double> minute = rate_between(now - steady_window, now);
    const std::optional<double> first = rate_between(now - steady_window, half);
    const std::optional<double> second = rate_between(half, now);
    // A copy that gained nothing in the last minute has no end to foretell, and a rate of 0 would
    // be divided by below.
    if (!minute || !first || !second || *minute <= 0) {
        return std::nullopt;
    }
    for (const double rate : {*first, *second}) {
        // Both half-minutes must lie within a quarter of the whole minute's rate. At 10 MB/s
        // overall, halves of 11 and 9 pass, and 1200 MB left give 120 seconds; halves of 14 and 6
        // give no estimate.
        if (std::abs(rate - *minute) > steady_bound * *minute) {
            return std::nullopt;
        }
    }
    const double left = static_cast<double>(last_->bytes_total - last_->bytes_done) / *minute;
    return static_cast<std::int64_t>(std::ceil(left));
}

std::string progress_estimate::text() const {
    if (!last_) {
        return {};
    }
    std::string words = progress_words(*last_);
    if (const std::optional<std::int64_t> left = seconds_left()) {
        words += ", осталось " + time_left_words(*left);
    }
    return words;
}

std::string progress_estimate::short_text() const {
    if (!last_) {
        return {};
    }
    if (last_->archive) {
        return "создаётся архив: " + megabytes(last_->bytes_done) + " МБ";
    }
    const auto share = [](std::int64_t done, std::int64_t total) {
        // Integer division rounds down, so 100 % appears only once everything is done: 999 of 1000
        // is 99 %. A total of 0 gives 0.
        return total > 0 ? std::min(done, total) * 100 / total : 0;
    };
    // When the files hold no bytes at all, the share is taken from their number instead.
    const std::int64_t percent = last_->bytes_total > 0
                                     ? share(last_->bytes_done, last_->bytes_total)
                                     : share(last_->files_done, last_->files_total);
    std::string words = "скопировано " + std::to_string(percent) + " %";
    if (const std::optional<std::int64_t> left = seconds_left()) {
        words += ", осталось " + time_left_words(*left);
    }
    return words;
}

std::string running_copy_words(const progress_estimate& estimate, bool stopping, bool short_form) {
    // A requested stop hides the progress, whatever the estimate holds.
    if (stopping) {
        return "останавливается…";
    }
    std::string words = short_form ? estimate.short_text() : estimate.text();
    // The text is empty only before the first reading, which is shown as files still being
    // counted.
    return words.empty() ? "подсчёт файлов" : words;
}

} // namespace telmaris::taskstore
