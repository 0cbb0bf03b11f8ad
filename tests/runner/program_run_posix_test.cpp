#include "runner/program_run.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace telmaris::runner {
namespace {

using namespace std::chrono_literals;
using std::chrono::steady_clock;

// Running, as opposed to gone or a zombie left for init to reap.
bool still_running(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return false;
    }
    const std::size_t state = line.rfind(')') + 2;
    return state < line.size() && line[state] != 'Z' && line[state] != 'X';
}

TEST(program_run, a_program_given_up_is_stopped_with_what_it_started) {
    // A wrapper script that runs the real program as its child, as many an installed one is.
    std::string told;
    const program_run run = run_program("/bin/sh", {"-c", "sleep 30 & echo $! >&2; wait"},
                                        [&](std::string_view gained) {
                                            told += gained;
                                            return told.find('\n') != std::string::npos;
                                        });
    ASSERT_NE(told.find('\n'), std::string::npos);
    const pid_t started = std::stoi(told);
    EXPECT_TRUE(run.given_up);
    bool gone = false;
    for (int k = 0; k < 100 && !gone; ++k) {
        gone = !still_running(started);
        std::this_thread::sleep_for(10ms);
    }
    if (!gone) {
        ::kill(started, SIGKILL);
    }
    EXPECT_TRUE(gone) << "the program it started outlived the stop";
}

TEST(program_run, a_watched_program_s_end_is_learnt_as_it_comes) {
    // 70 ms falls just past a look of a wait that polls with growing pauses, which then sees
    // the end some 40 ms late; the margin left is for starting the program on a loaded machine.
    std::vector<steady_clock::duration> took;
    for (int k = 0; k < 3; ++k) {
        const auto begun = steady_clock::now();
        const program_run run =
            run_program("sleep", {"0.07"}, [](std::string_view) { return false; });
        took.push_back(steady_clock::now() - begun);
        ASSERT_EQ(run.exit_status, 0);
    }
    std::sort(took.begin(), took.end());
    EXPECT_LT(took[1], 95ms);
}

TEST(program_run, output_and_error_output_are_read_whole_however_long) {
    // Each far past what a pipe holds, the error output written only once the output is done.
    const program_run run = run_program(
        "/bin/sh", {"-c", "head -c 300000 /dev/zero | tr '\\0' a; head -c 200000 /dev/zero | "
                          "tr '\\0' b >&2; exit 3"});
    EXPECT_EQ(run.exit_status, 3);
    EXPECT_EQ(run.output, std::string(300000, 'a'));
    EXPECT_EQ(run.errors, std::string(200000, 'b'));
}

} // namespace
} // namespace telmaris::runner
