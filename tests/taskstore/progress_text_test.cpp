#include "taskstore/progress_text.h"

#include <functional>
#include <gtest/gtest.h>
#include <utility>

namespace telmaris::taskstore {
namespace {

constexpr std::int64_t mb = 1024 * 1024;

jobs::job_progress reading(std::int64_t files, std::int64_t files_total, std::int64_t bytes,
                           std::int64_t bytes_total, std::int64_t at = 0) {
    return {files, files_total, bytes, bytes_total, 1000, 1000 + at};
}

TEST(progress_text, files_and_megabytes_done_of_the_totals) {
    struct words_case {
        jobs::job_progress progress;
        const char* words;
    };
    const words_case cases[] = {
        {reading(0, 0, 0, 0), "скопировано 0 из 0 файлов, 0,0 из 0,0 МБ"},
        {reading(0, 1, 0, mb / 2), "скопировано 0 из 1 файла, 0,0 из 0,5 МБ"},
        {reading(120, 3000, 4 * mb + mb / 2, 120 * mb),
         "скопировано 120 из 3000 файлов, 4,5 из 120 МБ"},
        {reading(11, 11, 10 * mb, 10 * mb), "скопировано 11 из 11 файлов, 10 из 10 МБ"},
        {reading(3, 21, mb, 2 * mb), "скопировано 3 из 21 файла, 1,0 из 2,0 МБ"},
        // The staging folder can hold more than the source did when it changed meanwhile.
        {reading(9, 5, 9 * mb, 5 * mb), "скопировано 5 из 5 файлов, 5,0 из 5,0 МБ"},
        // An archive's size says nothing of the files it took in so far.
        {{1, 3000, 12 * mb, 120 * mb, 1000, 1010, true},
         "создаётся архив: 12 МБ; исходных файлов 3000, 120 МБ"},
    };
    for (const words_case& c : cases) {
        EXPECT_EQ(progress_words(c.progress), c.words);
        // What the runner wrote is what a window reads.
        EXPECT_EQ(jobs::parse_progress(jobs::progress_text(c.progress)), c.progress);
    }
}

TEST(progress_text, time_left_in_whole_minutes_and_never_zero) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "меньше минуты"},      {59, "меньше минуты"},
        {60, "около 1 мин"},       {61, "около 2 мин"},
        {3599, "около 1 ч"},       {3600, "около 1 ч"},
        {3601, "около 1 ч 1 мин"}, {2 * 3600 + 1200, "около 2 ч 20 мин"},
    };
    for (const auto& [seconds, words] : cases) {
        EXPECT_EQ(time_left_words(seconds), words) << seconds;
    }
}

// Readings every two seconds for `seconds`, the bytes done at each moment given by `done`.
progress_estimate fed(std::int64_t seconds, const std::function<std::int64_t(std::int64_t)>& done,
                      std::int64_t total, bool archive) {
    progress_estimate estimate;
    for (std::int64_t at = 0; at <= seconds; at += 2) {
        jobs::job_progress next = reading(0, 100, done(at), total, at);
        next.archive = archive;
        estimate.add(next);
    }
    return estimate;
}

TEST(progress_text, the_time_left_only_once_the_rate_has_held_for_a_minute) {
    struct estimate_case {
        const char* name;
        std::int64_t seconds;
        std::function<std::int64_t(std::int64_t)> done;
        std::int64_t total;
        std::optional<std::int64_t> left;
    };
    const auto steady = [](std::int64_t at) { return at * mb; };
    const estimate_case cases[] = {
        {"steady for less than a minute", 58, steady, 1000 * mb, std::nullopt},
        {"steady for a minute", 60, steady, 1000 * mb, 940},
        {"steady for five minutes", 300, steady, 1000 * mb, 700},
        {"a rate that halved half a minute ago", 120,
         [](std::int64_t at) { return at <= 90 ? at * mb : 90 * mb + (at - 90) * mb / 2; },
         1000 * mb, std::nullopt},
        {"a rate within the bound", 120,
         [](std::int64_t at) { return at <= 90 ? at * mb : 90 * mb + (at - 90) * mb * 9 / 10; },
         1000 * mb, 930},
        {"stalled", 120, [](std::int64_t) { return 5 * mb; }, 1000 * mb, std::nullopt},
        {"bursts and pauses", 120, [](std::int64_t at) { return (at / 50) * 50 * mb; }, 1000 * mb,
         std::nullopt},
        {"done", 120, steady, 120 * mb, std::nullopt},
    };
    for (const bool archive : {false, true}) {
        for (const estimate_case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(archive ? "an archive" : "a copy");
            const progress_estimate estimate = fed(c.seconds, c.done, c.total, archive);
            const std::optional<std::int64_t> left = estimate.seconds_left();
            // An archive's size grows at no rate that tells its end.
            ASSERT_EQ(left.has_value(), c.left.has_value() && !archive);
            if (left) {
                EXPECT_NEAR(static_cast<double>(*left), static_cast<double>(*c.left), 20.0);
            }
        }
    }
}

TEST(progress_text, the_text_adds_the_time_left_to_the_last_reading) {
    progress_estimate estimate;
    EXPECT_EQ(estimate.text(), "");
    for (std::int64_t at = 0; at <= 60; at += 2) {
        estimate.add(reading(at, 1000, at * mb, 1000 * mb, at));
    }
    // An older reading read late changes nothing.
    estimate.add(reading(1, 1000, mb, 1000 * mb, 10));
    EXPECT_EQ(estimate.text(),
              "скопировано 60 из 1000 файлов, 60 из 1000 МБ, осталось около 16 мин");
    EXPECT_EQ(estimate.short_text(), "скопировано 6 %, осталось около 16 мин");
}

TEST(progress_text, the_short_text_gives_the_share_done) {
    const std::pair<jobs::job_progress, const char*> cases[] = {
        {reading(1, 4, 3 * mb, 4 * mb), "скопировано 75 %"},
        // Only empty files: their count tells the share.
        {reading(1, 4, 0, 0), "скопировано 25 %"},
        {reading(0, 0, 0, 0), "скопировано 0 %"},
        {reading(9, 5, 9 * mb, 5 * mb), "скопировано 100 %"},
        {{1, 3000, 12 * mb, 120 * mb, 1000, 1010, true}, "создаётся архив: 12 МБ"},
    };
    for (const auto& [progress, words] : cases) {
        progress_estimate estimate;
        EXPECT_EQ(estimate.short_text(), "");
        estimate.add(progress);
        EXPECT_EQ(estimate.short_text(), words);
    }
}

} // namespace
} // namespace telmaris::taskstore
