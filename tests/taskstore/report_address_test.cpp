#include "taskstore/report_address.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace telmaris::taskstore {
namespace {

TEST(report_address, addresses_that_can_be_reported_to) {
    struct row {
        const char* url;
        bool valid;
    };
    for (const row& r : std::initializer_list<row>{
             {"https://hc-ping.example/3f2a-11", true},
             {"HTTP://127.0.0.1:8000/ping", true},
             {"https://[::1]:8443/x", true},
             {"ftp://example.org/x", false},
             {"https://", false},
             {"https:///path", false},
             {"https://user:secret@example.org/x", false},
             {"https://example.org/a b", false},
             {"https://example.org/x\n", false},
             {"example.org/x", false},
         }) {
        EXPECT_EQ(valid_report_url(r.url), r.valid) << r.url;
    }
}

TEST(report_address, each_report_goes_to_its_endpoint_and_only_the_host_is_told) {
    struct row {
        const char* url;
        report_kind kind;
        const char* endpoint;
        const char* host;
    };
    for (const row& r : std::initializer_list<row>{
             {"https://hc.example/uuid", report_kind::success, "https://hc.example/uuid",
              "hc.example"},
             {"https://hc.example/uuid", report_kind::failure, "https://hc.example/uuid/fail",
              "hc.example"},
             {"https://hc.example/uuid/", report_kind::start, "https://hc.example/uuid/start",
              "hc.example"},
             {"http://127.0.0.1:81/p?rid=7", report_kind::failure,
              "http://127.0.0.1:81/p/fail?rid=7", "127.0.0.1:81"},
             {"https://hc.example", report_kind::failure, "https://hc.example/fail", "hc.example"},
         }) {
        EXPECT_EQ(report_endpoint(r.url, r.kind), r.endpoint) << r.url;
        EXPECT_EQ(report_host(r.url), r.host) << r.url;
    }
}

TEST(report_address, a_long_body_keeps_whole_lines_and_says_how_many_it_left) {
    const std::vector<std::string> lines(400, std::string(99, 'x'));
    const std::string body = report_body(lines);
    EXPECT_LE(body.size(), report_body_limit);
    const auto kept = std::count(body.begin(), body.end(), '\n') - 1;
    EXPECT_GT(kept, 90);
    EXPECT_EQ(body.substr(static_cast<std::size_t>(kept) * 100),
              "... " + std::to_string(400 - kept) + " more lines in runs.log\n");
    EXPECT_EQ(report_body({"a", "b"}), "a\nb\n");
}

TEST(report_address, a_run_is_told_by_its_own_lines_from_its_last_start) {
    const std::string journal =
        "2027-01-03 10:00:00\titem-started\t1\t\t/docs\t\tdue\n"
        "2027-01-03 10:00:01\tjob-failed\t1\t1\t/docs\t/b/docs\told failure\n"
        "2027-01-03 11:00:00\titem-started\t1\t\t/docs\t\tdue\n"
        "2027-01-03 11:00:00\titem-started\t2\t\t/photos\t\tdue\n"
        "2027-01-03 11:00:02\tjob-succeeded\t2\t1\t/photos\t/b/photos\t1 s\n"
        "2027-01-03 11:00:03\tjob-succeeded\t1\t1\t/docs\t/b/docs\t3 s\n"
        "not a journal line\n"
        "2027-01-03 11:00:03\tcopy-recorded\t1\t1\t/docs\t/b/docs\t\n";
    EXPECT_EQ(
        run_lines(journal, "/docs"),
        (std::vector<std::string>{"2027-01-03 11:00:00\titem-started\t1\t\t/docs\t\tdue",
                                  "2027-01-03 11:00:03\tjob-succeeded\t1\t1\t/docs\t/b/docs\t3 s",
                                  "2027-01-03 11:00:03\tcopy-recorded\t1\t1\t/docs\t/b/docs\t"}));
    EXPECT_TRUE(run_lines(journal, "/music").empty());
}

TEST(report_address, what_came_back_is_told_in_russian) {
    using platform::http_answer;
    using platform::http_failure;
    const std::string url = "https://hc.example/uuid";
    struct row {
        http_answer answer;
        const char* text;
    };
    for (const row& r : std::initializer_list<row>{
             {{http_failure::none, 200, "OK", {}}, "адрес ответил: 200 OK"},
             {{http_failure::none, 200, "", {}}, "адрес ответил: 200"},
             {{http_failure::none, 404, "Not Found", {}},
              "адрес ответил: 404 Not Found — это не подтверждение приёма: проверьте адрес"},
             {{http_failure::host_not_found, 0, {}, "x"},
              "сервер «hc.example» не найден: проверьте адрес и подключение к сети"},
             {{http_failure::refused, 0, {}, "x"}, "сервер «hc.example» не принимает соединение"},
             {{http_failure::timed_out, 0, {}, "x"}, "сервер «hc.example» не ответил вовремя"},
             {{http_failure::other, 0, {}, "SSL engine gone"},
              "не удалось отправить отчёт: SSL engine gone"},
         }) {
        EXPECT_EQ(report_answer_text(r.answer, url), r.text);
    }
}

TEST(report_address, options_give_the_address_only_when_it_can_be_reported_to) {
    EXPECT_FALSE(report_settings_of(options::parse("report_url=ftp://x/y\n")));
    EXPECT_FALSE(report_settings_of(options::parse("report_start=1\n")));
    const std::optional<report_settings> set =
        report_settings_of(options::parse("report_url=https://hc.example/u\nreport_start=1\n"));
    ASSERT_TRUE(set);
    EXPECT_EQ(set->url, "https://hc.example/u");
    EXPECT_TRUE(set->report_start);
}

} // namespace
} // namespace telmaris::taskstore
