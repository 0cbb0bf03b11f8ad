#pragma once

#include "platform/http_post.h"
#include "taskstore/options_file.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where Monitor tells each run of an item: a web address of the kind "dead man's switch" services
// give, so that a failure, or a silence, is noticed off this machine. Pure.
namespace telmaris::taskstore {

inline constexpr const char* report_start_key = "report_start";
/// What a report's body holds at most: the service keeps the start of a long one anyway.
inline constexpr std::size_t report_body_limit = 10 * 1024;

enum class report_kind { success, failure, start };

/// Whether `url` can be reported to: `http://` or `https://`, a host, nothing blank or a control
/// character anywhere.
bool valid_report_url(std::string_view url);

/// The address a report of `kind` goes to: `url`, `url/fail` or `url/start`, the path extended
/// before a query or fragment, never doubling a '/'.
std::string report_endpoint(std::string_view url, report_kind kind);

/// The host of `url` (with its port), which alone is ever journaled: the path is the secret.
std::string report_host(std::string_view url);

/// `lines` joined by line feeds, as many whole lines as fit in report_body_limit, then one line
/// telling how many did not.
std::string report_body(const std::vector<std::string>& lines);

/// The lines of the journal `text` that tell the latest run of `source`: from its last
/// item-started line on, those about that source.
std::vector<std::string> run_lines(std::string_view text, std::string_view source);

/// The last copy-overdue line of `source` at destination `destination`, when there is one.
std::optional<std::string> overdue_line(std::string_view text, std::string_view source,
                                        int destination);

/// What came back from a test report to `url`, in Russian: "адрес ответил: 200 OK", or why
/// nothing did.
std::string report_answer_text(const platform::http_answer& answer, std::string_view url);

/// What options.ini asks for reports: the address, when it is set and can be reported to.
struct report_settings {
    std::string url;
    bool report_start = false;
};
std::optional<report_settings> report_settings_of(const options& options);

} // namespace telmaris::taskstore
