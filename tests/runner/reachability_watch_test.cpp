// When a running rclone step is given up: a minute after its remote was told unreachable with no
// files gone across since, read in whole lines however its error output is cut into reads.
#include "runner/reachability_watch.h"

#include <gtest/gtest.h>
#include <vector>

namespace telmaris::runner {
namespace {

using namespace std::chrono_literals;

// The time stamps inside these lines stay the same however late a case feeds them: the minute is
// measured by the times handed to feed, not by what rclone printed.
constexpr const char* refused = "2026/12/24 16:27:46 ERROR : d0/f5.txt: Failed to copy: couldn't "
                                "connect SSH: dial tcp 127.0.0.1:22023: connect: connection "
                                "refused\n";
constexpr const char* lost = "2026/12/24 16:27:44 ERROR : d0/f4.txt: Failed to copy: connection "
                             "lost\n";
// From this line to count_b both the size sent and the number after xfr# rise, 823 to 1471, which
// ends an outage. count_a_recounted keeps both and changes only the totals, so it must not.
constexpr const char* count_a = "2026/12/24 16:27:50 NOTICE:    10.985 KiB / 66.895 KiB, 16%, "
                                "0 B/s, ETA - (xfr#823/5000)\r\n";
constexpr const char* count_b = "2026/12/24 16:28:00 NOTICE:    19.688 KiB / 66.895 KiB, 29%, "
                                "10.998 KiB/s, ETA 4s (xfr#1471/5000)\r\n";
// rclone recounting its files: nothing more has gone across.
constexpr const char* count_a_recounted = "2026/12/24 16:28:10 NOTICE:    10.985 KiB / 66.903 "
                                          "KiB, 16%, 0 B/s, ETA - (xfr#823/4999)\n";
// A failed copy too, but not for want of the remote: it must not start the minute.
constexpr const char* other = "2026/12/24 16:27:44 ERROR : a.txt: Failed to copy: can't open: "
                              "permission denied\n";

TEST(reachability_watch, gives_up_after_a_minute_of_unreachable_lines_only) {
    // An empty text lets time pass while rclone is silent; a text may also hold part of a line or
    // several lines.
    struct read {
        std::chrono::seconds at;
        std::string text;
    };
    const struct {
        const char* what;
        std::vector<read> reads;
        // Counted from 0. The reads after it must give up too, as the one at 61s does in the first
        // case.
        int gives_up_at; ///< the read at which it first gives up; -1 for never
    } cases[] = {
        {"a minute of unreachable lines",
         {{0s, lost}, {30s, refused}, {59s, refused}, {60s, refused}, {61s, ""}},
         3},
        {"several lines in one read count at that read",
         {{0s, std::string(lost) + refused}, {59s, std::string(refused) + refused}, {60s, refused}},
         2},
        {"a blip after which files go across again",
         {{0s, lost}, {2s, refused}, {10s, count_a}, {20s, count_b}, {70s, ""}, {3600s, ""}},
         -1},
        {"rclone silent after the remote went", {{0s, lost}, {30s, ""}, {60s, ""}}, 2},
        {"a fetch whose connection closed under it",
         {{0s, "2026/12/24 21:16:02 ERROR : sftp://b@127.0.0.1:22481/c: Discarding closed SSH "
               "connection: EOF\n"},
          {10s, count_a},
          {60s, count_a}},
         2},
        {"counts that do not change",
         {{0s, lost}, {10s, count_a}, {20s, count_a_recounted}, {59s, count_a}, {60s, count_a}},
         4},
        {"the first count after the line only says where the copy stood",
         {{0s, count_a}, {1s, lost}, {5s, count_b}, {60s, ""}, {61s, ""}},
         4},
        {"files go across, then the remote goes again",
         {{0s, lost}, {10s, count_a}, {20s, count_b}, {30s, refused}, {89s, ""}, {90s, ""}},
         5},
        {"other errors, however long", {{0s, other}, {100s, other}, {3600s, other}}, -1},
        {"errors of other kinds do not start the minute",
         {{0s, other}, {30s, refused}, {61s, refused}, {90s, refused}},
         3},
        {"a line counts when its end is read",
         {{0s, "2026/12/24 16:27:44 ERROR : a: dial tcp 127.0.0.1:22: connect: connection "},
          {61s, "refused\n"},
          {100s, "2026/12/24 16:28:45 ERROR : b: Failed to copy: connection"},
          {120s, " lost\n"},
          {121s, refused}},
         4},
        {"a line never ended never counts", {{0s, "ERROR : dial tcp"}, {61s, ""}}, -1},
    };
    // The times are added to this one instant, so an hour in a case costs the test no waiting.
    const auto start = reachability_watch::clock::now();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A watch remembers earlier reads, so each case needs its own.
        reachability_watch watch;
        for (std::size_t k = 0; k < c.reads.size(); ++k) {
            const bool expected = c.gives_up_at >= 0 && static_cast<int>(k) >= c.gives_up_at;
            // Traced for files going across before a second outage: lost at 0s starts the minute,
            // 823 at 10s is only the base, 1471 at 20s ends it, refused at 30s starts a new one,
            // so 89s is still false and 90s is true.
            EXPECT_EQ(watch.feed(c.reads[k].text, start + c.reads[k].at), expected) << "read " << k;
        }
    }
}

} // namespace
} // namespace telmaris::runner
