/*
 * Works out where a run's report is sent, what it holds and how its answer is told to the user.
 * The address is cut at "://" and at the first '/', '?' or '#' after it, and the checks and
 * builders share those cuts. The journal side walks the text line by line and picks lines by their
 * parsed records. It is all computed from the arguments, with no file or network access, so an
 * address has to pass valid_report_url before report_endpoint is given it.
 */
#include "taskstore/report_address.h"

#include "taskstore/run_journal.h"

#include <algorithm>

namespace telmaris::taskstore {
namespace {

constexpr std::string_view scheme_end = "://";

std::optional<std::string_view> scheme_of(std::string_view url) {
    for (std::string_view scheme : {"http", "https"}) {
        if (url.size() > scheme.size() + scheme_end.size() &&
            std::equal(scheme.begin(), scheme.end(), url.begin(),
                       [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b + 32 : b); }) &&
            url.substr(scheme.size(), scheme_end.size()) == scheme_end) {
            return url.substr(0, scheme.size());
        }
    }
    return std::nullopt;
}

// Where the host begins and where the path (or query, or fragment) after it begins.
std::pair<std::size_t, std::size_t> host_span(std::string_view url) {
    const std::size_t begin = url.find(scheme_end) + scheme_end.size();
    const std::size_t end = std::min(url.find_first_of("/?#", begin), url.size());
    return {begin, end};
}

// Each journal line of `text` with its record, in order.
template <typename Visit> void each_line(std::string_view text, Visit visit) {
    // A last line without a line feed is visited too, and lines that do not parse are passed over.
    // The views handed to visit point into the text.
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = text.substr(at, end - at);
        if (const std::optional<journal_record> record = parse_journal_line(line)) {
            visit(line, *record);
        }
        at = end + 1;
    }
}

} // namespace

bool valid_report_url(std::string_view url) {
    if (!scheme_of(url)) {
        return false;
    }
    // The cast keeps bytes from 0x80 up, as in UTF-8 letters, from counting as negative and so as
    // control characters where char is signed.
    if (std::any_of(url.begin(), url.end(),
                    [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; })) {
        return false;
    }
    const auto [begin, end] = host_span(url);
    std::string_view host = url.substr(begin, end - begin);
    // A user's name and password in the address would be sent, and journaled with the host.
    return !host.empty() && host.find('@') == std::string_view::npos && host.front() != ':';
}

std::string report_endpoint(std::string_view url, report_kind kind) {
    const std::size_t tail = std::min(url.find_first_of("?#", host_span(url).second), url.size());
    std::string path(url.substr(0, tail));
    if (kind != report_kind::success) {
        if (path.back() != '/') {
            path += '/';
        }
        path += kind == report_kind::failure ? "fail" : "start";
    }
    return path + std::string(url.substr(tail));
}

std::string report_host(std::string_view url) {
    if (!scheme_of(url)) {
        return {};
    }
    const auto [begin, end] = host_span(url);
    return std::string(url.substr(begin, end - begin));
}

std::string report_body(const std::vector<std::string>& lines) {
    std::string body;
    std::size_t kept = 0;
    for (const std::string& line : lines) {
        // Room is left for the line that tells what was cut.
        if (body.size() + line.size() + 1 > report_body_limit - 64) {
            // Stops at the first line that does not fit, even if a later one would, so the body is
            // an unbroken beginning of the run.
            break;
        }
        body += line;
        body += '\n';
        ++kept;
    }
    if (kept < lines.size()) {
        body += "... " + std::to_string(lines.size() - kept) + " more lines in runs.log\n";
    }
    return body;
}

// Returns the lines as they stand in the journal, still escaped, while the source is compared in
// its unescaped form. With no item-started line for the source, all its lines in the text are
// returned.
std::vector<std::string> run_lines(std::string_view text, std::string_view source) {
    std::vector<std::string> lines;
    each_line(text, [&](std::string_view line, const journal_record& record) {
        if (record.entry.source != source) {
            return;
        }
        if (record.entry.event == journal_event::item_started) {
            lines.clear();
        }
        lines.emplace_back(line);
    });
    return lines;
}

std::optional<std::string> overdue_line(std::string_view text, std::string_view source,
                                        int destination) {
    std::optional<std::string> found;
    each_line(text, [&](std::string_view line, const journal_record& record) {
        if (record.entry.event == journal_event::copy_overdue && record.entry.source == source &&
            record.entry.destination == destination) {
            // Each match replaces the one before, which leaves the last in the text.
            found = std::string(line);
        }
    });
    return found;
}

std::string report_answer_text(const platform::http_answer& answer, std::string_view url) {
    const std::string host = "«" + report_host(url) + "»";
    switch (answer.failure) {
    case platform::http_failure::none: {
        std::string text = "адрес ответил: " + std::to_string(answer.status);
        if (!answer.status_text.empty()) {
            text += ' ' + answer.status_text;
        }
        // An answer did arrive, but only a succeeding status counts as a receipt; a 404, for
        // example, is shown with the advice to check the address.
        return answer.succeeded() ? text : text + " — это не подтверждение приёма: проверьте адрес";
    }
    case platform::http_failure::bad_address:
        return "адрес нельзя использовать: он должен начинаться с http:// или https://";
    case platform::http_failure::host_not_found:
        return "сервер " + host + " не найден: проверьте адрес и подключение к сети";
    case platform::http_failure::refused:
        return "сервер " + host + " не принимает соединение";
    case platform::http_failure::timed_out:
        return "сервер " + host + " не ответил вовремя";
    case platform::http_failure::secure_channel:
        return "не удалось установить защищённое соединение с " + host + " (" + answer.detail + ")";
    case platform::http_failure::cancelled:
    case platform::http_failure::other:
        break;
    }
    return "не удалось отправить отчёт: " + answer.detail;
}

std::optional<report_settings> report_settings_of(const options& options) {
    const std::optional<std::string> url = options.value(report_url_key);
    // An unusable address counts the same as none, so report_endpoint never gets one from these
    // settings.
    if (!url || !valid_report_url(*url)) {
        return std::nullopt;
    }
    return report_settings{*url, options.flag(report_start_key, false)};
}

} // namespace telmaris::taskstore
