/*
 * Posts text to a recording HTTP server and checks what arrived and what the caller got back. The
 * outcome has two layers: `failure` says whether an answer came at all, while `status` and
 * `status_text` say what that answer was, so a 404 has failure `none` and yet did not succeed.
 */
#include "platform/http_post.h"
#include "tests/support/http_recorder.h"

#include <gtest/gtest.h>

namespace telmaris::platform {
namespace {

using namespace std::chrono_literals;

TEST(http_post, a_report_arrives_as_utf8_text_and_its_answer_is_read) {
    test::http_recorder server("200 OK");
    const std::string body = "2027-01-03 10:00:00\tjob-succeeded\t1\t1\t/Фото\t/b\t1 s\n";
    const http_answer answer = post_text(server.url("/ping/secret-uuid/fail"), body, 5s);
    EXPECT_TRUE(answer.succeeded()) << answer.detail;
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.status_text, "OK");
    const std::vector<test::recorded_request> requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/ping/secret-uuid/fail");
    EXPECT_EQ(requests[0].content_type, "text/plain; charset=utf-8");
    EXPECT_EQ(requests[0].body, body);
}

TEST(http_post, an_answer_that_is_no_success_and_no_answer_are_told_apart) {
    {
        test::http_recorder server("404 Not Found");
        const http_answer answer = post_text(server.url("/x"), "b", 5s);
        EXPECT_FALSE(answer.succeeded());
        EXPECT_EQ(answer.failure, http_failure::none);
        EXPECT_EQ(answer.status, 404);
        EXPECT_EQ(answer.status_text, "Not Found");
    }
    int port = 0;
    {
        // The recorder lives only for this block: its port number is kept and used once it is
        // gone, so that the connection is refused.
        const test::http_recorder gone;
        port = gone.port();
    }
    const http_answer refused =
        post_text("http://127.0.0.1:" + std::to_string(port) + "/x", "b", 5s);
    EXPECT_EQ(refused.failure, http_failure::refused) << refused.detail;
    EXPECT_FALSE(refused.detail.empty());
}

TEST(http_post, a_server_too_slow_is_given_up_at_the_timeout) {
    // The answer is held back 4 s against a timeout of 1 s. The 3.5 s limit below lies between
    // them, so a call that sat out the whole delay would fail the test.
    test::http_recorder server("200 OK", 4000ms);
    const auto begun = std::chrono::steady_clock::now();
    const http_answer answer = post_text(server.url("/slow"), "b", 1s);
    EXPECT_EQ(answer.failure, http_failure::timed_out) << answer.detail;
    EXPECT_LT(std::chrono::steady_clock::now() - begun, 3500ms);
}

} // namespace
} // namespace telmaris::platform
