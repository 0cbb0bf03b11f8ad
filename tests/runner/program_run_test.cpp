// The Windows command line a program's arguments are quoted into, and a step watched as it runs.
#include "runner/program_run.h"
#include "tools/rclone_steps.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace telmaris::runner {
namespace {

using tools::copy_args;
using tools::listed_names;
using tools::tells_unreachable;

TEST(program_run, arguments_are_quoted_so_that_a_c_runtime_reads_them_back_whole) {
    const struct {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"copy", "--", "C:\\Users\\a\\docs", "nas:b/.s"},
         R"(rclone copy -- C:\Users\a\docs nas:b/.s)"},
        {{"C:\\My Documents\\", "my cloud:b"}, R"(rclone "C:\My Documents\\" "my cloud:b")"},
        {{"a\"b", ""}, R"(rclone "a\"b" "")"},
        {{"a\\\"b"}, R"(rclone "a\\\"b")"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(command_line("rclone", c.args), c.line);
    }
}

TEST(program_run, a_watch_is_told_the_error_output_as_it_grows_and_can_stop_the_program) {
    // The stand-in tells its remote unreachable twice a second until it is stopped.
    std::vector<std::string> gains;
    const program_run run = run_program(STAND_IN_RCLONE_BINARY, copy_args("/a", "down:b/.s"),
                                        [&](std::string_view gained) {
                                            if (!gained.empty()) {
                                                gains.emplace_back(gained);
                                            }
                                            return gains.size() >= 2;
                                        });
    EXPECT_TRUE(run.given_up);
    ASSERT_EQ(gains.size(), 2U);
    const std::string told = gains[0] + gains[1];
    EXPECT_TRUE(run.errors.starts_with(told)) << "the program's own writes were disturbed";
    EXPECT_TRUE(tells_unreachable(told.substr(0, told.find('\n'))));

    // One that ends by itself, with nothing to tell, is waited for and read whole.
    const program_run ended = run_program(STAND_IN_RCLONE_BINARY, {"listremotes"},
                                          [](std::string_view gained) { return !gained.empty(); });
    EXPECT_FALSE(ended.given_up);
    EXPECT_EQ(ended.exit_status, 0);
    EXPECT_EQ(listed_names(ended.output), (std::vector<std::string>{"nas:", "my cloud:"}));
}

} // namespace
} // namespace telmaris::runner
