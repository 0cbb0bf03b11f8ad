/*
 * Turns the result of a finished copy job into journal entries, and reads the new-byte count back
 * out of such an entry's text. The job state picks the event, and the event then decides how the
 * detail is put together: stopped and failed jobs return early, while a success gathers its parts
 * in turn and may gain further entries for unreadable files. The writer and new_bytes_of share
 * new_bytes_words, so the wording around the number has to stay in step on both sides.
 */
#include "taskstore/outcome_entry.h"

#include <charconv>
#include <string>
#include <utility>

namespace telmaris::taskstore {
namespace {

std::string failure_detail(const jobs::job_outcome& outcome) {
    std::string detail = outcome.reason.english;
    if (!outcome.command.empty()) {
        detail += "; command: " + outcome.command;
    }
    // A zero status is left out, as it would tell nothing about the failure; a status of 23 adds
    // "; exit status 23".
    if (outcome.exit_status != 0) {
        detail += "; exit status " + std::to_string(outcome.exit_status);
    }
    if (!outcome.error_line.empty()) {
        detail += "; " + outcome.error_line;
    }
    return detail;
}

journal_event event_of(jobs::job_state state) {
    switch (state) {
    case jobs::job_state::succeeded:
        return journal_event::job_succeeded;
    case jobs::job_state::not_started:
        return journal_event::job_not_started;
    case jobs::job_state::stopped:
        return journal_event::job_stopped;
    // An outcome still marked as running has no event of its own and is journalled as a failure.
    case jobs::job_state::running:
    case jobs::job_state::failed:
        break;
    }
    return journal_event::job_failed;
}

} // namespace

std::vector<journal_entry> outcome_entries(const jobs::job_outcome& outcome) {
    journal_entry entry;
    entry.event = event_of(outcome.state);
    entry.item = outcome.job.item;
    entry.destination = outcome.job.destination;
    entry.source = outcome.job.source;
    entry.copy_path = outcome.job.copy_path;
    // An end earlier than the start, as after a clock change, counts as 0 seconds instead of a
    // negative duration.
    const std::int64_t seconds =
        outcome.ended > outcome.started ? outcome.ended - outcome.started : 0;
    if (entry.event == journal_event::job_stopped) {
        entry.detail = "stopped on request after " + std::to_string(seconds) + " s";
        return {entry};
    }
    if (entry.event != journal_event::job_succeeded) {
        entry.detail = jobs::reason_detail(outcome.reason, failure_detail(outcome));
        return {entry};
    }
    entry.detail = "took " + std::to_string(seconds) + " s";
    if (outcome.linked) {
        entry.detail += "; " + std::to_string(outcome.linked->linked_files) +
                        " files linked to the copy before, " +
                        std::to_string(outcome.linked->copied_files) + " copied, " +
                        std::to_string(outcome.linked->new_bytes) + std::string(new_bytes_words);
    }
    if (outcome.left_out_files) {
        entry.detail +=
            "; " + std::to_string(*outcome.left_out_files) + " files left out by the item's rules";
    }
    if (!outcome.made_with_errors()) {
        return {entry};
    }
    // The event and detail are completed before the entry is copied into the list, so the summary
    // comes first and the file entries follow it.
    entry.event = journal_event::job_succeeded_with_errors;
    entry.detail += "; " + std::to_string(outcome.unreadable_files.size()) +
                    " source files could not be read and were left out";
    std::vector<journal_entry> entries{entry};
    for (const std::string& file : outcome.unreadable_files) {
        // The unreadable file's path goes where the other entries hold the copy's path.
        entries.push_back({journal_event::file_unreadable, entry.item, entry.destination,
                           entry.source, file, "could not be read or vanished during the copy"});
    }
    return entries;
}

std::optional<long long> new_bytes_of(std::string_view detail) {
    const std::size_t end = detail.find(new_bytes_words);
    if (end == std::string_view::npos || end == 0) {
        return std::nullopt;
    }
    // The number is what stands between the last space before the words and the words themselves:
    // in "1 copied, 4096 new bytes" that is "4096". With no space before it, find_last_of gives
    // npos, and adding 1 wraps to 0, the start of the text.
    const std::size_t start = detail.find_last_of(' ', end - 1) + 1;
    long long bytes = 0;
    const auto [at, error] = std::from_chars(detail.data() + start, detail.data() + end, bytes);
    // Digits followed by something else, as in "40x6", are refused instead of being read as 40.
    if (error != std::errc() || at != detail.data() + end) {
        return std::nullopt;
    }
    return bytes;
}

journal_entry rotated_out_entry(int item, int destination, std::string source,
                                std::string copy_path) {
    return {journal_event::copy_deleted, item, destination, std::move(source), std::move(copy_path),
            "more copies than kept"};
}

} // namespace telmaris::taskstore
