/*
 * Turns a background deletion into text and back, and carries out its two steps on disk.
 * set_aside_for_deletion renames the entry under a fresh id and hands back the job; deletion_text
 * and deletion_path give that job's description and its place, parse_deletion reads one back and
 * refuses it whole when its lines contradict each other, and delete_set_aside removes the renamed
 * entry. Nothing is shared between these calls but the job itself, so the rename has to come
 * before the removal.
 */
#include "jobs/deletion_job.h"

#include "jobs/copy_job.h"
#include "jobs/field_lines.h"
#include "jobs/job_files.h"
#include "jobs/remote_destination.h"
#include "platform/file_ops.h"
#include "platform/job_description.h"

#include <charconv>
#include <system_error>

namespace telmaris::jobs {
namespace {

constexpr std::string_view deletion_kind = "telmaris deletion 1";

// An item's index or a destination's number: small and positive, nothing else.
std::optional<int> small_number(std::string_view text) {
    // from_chars stops at the first character it cannot use, so "12a" is caught by the end check
    // and "" by the error; "-3" parses and falls to the range.
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > 9999) {
        return std::nullopt;
    }
    return value;
}

// The name a remote copy has until its runner sets it aside: one plain name, none of ours.
bool is_copy_name(std::string_view name) {
    return is_plain_name(name, platform::platform_profile::posix) && !is_working_name(name);
}

// "no longer kept by the <days|weeks|months|years> of thinning <d>,<w>,<m>,<y>", as Monitor
// journals a thinned copy.
bool is_thinning_word(std::string_view text) {
    constexpr std::string_view before = "no longer kept by the ";
    constexpr std::string_view between = " of thinning ";
    if (!text.starts_with(before)) {
        return false;
    }
    // For "weeks of thinning 7,4,0,0" the separator is found at 5, the bucket is "weeks" and
    // "7,4,0,0" is left for the loop.
    text.remove_prefix(before.size());
    const std::size_t of = text.find(between);
    const std::string_view bucket = text.substr(0, of);
    if (of == std::string_view::npos ||
        (bucket != "days" && bucket != "weeks" && bucket != "months" && bucket != "years")) {
        return false;
    }
    text.remove_prefix(of + between.size());
    for (int k = 0; k < 4; ++k) {
        // The last count runs to the end of the text: a fifth number, as in "7,4,0,0,1", leaves
        // "0,1", where parsing stops at the comma and the text is refused. Zero is a valid count
        // here, unlike in small_number.
        const std::size_t comma = k < 3 ? text.find(',') : text.size();
        const std::string_view count = text.substr(0, comma);
        int value = 0;
        const auto [end, error] = std::from_chars(count.data(), count.data() + count.size(), value);
        if (comma == std::string_view::npos || count.empty() || error != std::errc() ||
            end != count.data() + count.size() || value < 0 || value > 9999) {
            return false;
        }
        text.remove_prefix(k < 3 ? comma + 1 : comma);
    }
    return true;
}

} // namespace

std::filesystem::path deletion_path(const std::filesystem::path& jobs_folder, std::string_view id) {
    return jobs_folder / (std::string(id) + std::string(deletion_extension));
}

std::string deletion_text(const deletion_job& job) {
    field_writer out(deletion_kind);
    out.add("id", job.id);
    out.add("folder", job.folder);
    out.add("name", job.name);
    if (!job.copy.empty()) {
        out.add("copy", job.copy);
    }
    // The source decides for all three lines: parse_deletion refuses a zero item or destination,
    // so the unset numbers of a job without a source must stay unwritten.
    if (!job.source.empty()) {
        out.add("item", job.item);
        out.add("destination", job.destination);
        out.add("source", job.source);
    }
    if (!job.thinned.empty()) {
        out.add("thinned", job.thinned);
    }
    return out.text();
}

// Collects all the lines first and judges them together afterwards, so their order does not
// matter. A repeated key keeps its last value and an unknown key is passed over.
std::optional<deletion_job> parse_deletion(std::string_view text) {
    const std::optional<std::vector<field>> fields = read_fields(text, deletion_kind);
    if (!fields) {
        return std::nullopt;
    }
    deletion_job job;
    // Stays false after one bad number, even if a later line of the same key is good.
    bool numbers = true;
    for (const auto& [key, value] : *fields) {
        if (key == "id") {
            job.id = value;
        } else if (key == "folder") {
            job.folder = value;
        } else if (key == "name") {
            job.name = value;
        } else if (key == "copy") {
            job.copy = value;
        } else if (key == "item" || key == "destination") {
            const std::optional<int> number = small_number(value);
            numbers = numbers && number.has_value();
            (key == "item" ? job.item : job.destination) = number.value_or(0);
        } else if (key == "source") {
            job.source = value;
        } else if (key == "thinned") {
            job.thinned = value;
        }
    }
    // Only a copy at a remote is set aside by the runner; a local one was by the program that
    // started it.
    const bool remote = is_remote_destination(job.folder);
    const bool copy_named = remote ? job.copy.empty() || is_copy_name(job.copy) : job.copy.empty();
    const bool told = job.source.empty() || (remote && job.item > 0 && job.destination > 0);
    // Only a copy whose deletion is journaled can say it was thinned.
    const bool thinned =
        job.thinned.empty() || (!job.source.empty() && is_thinning_word(job.thinned));
    if (!is_safe_job_id(job.id) || job.folder.empty() || !is_deleting_name(job.name) ||
        !copy_named || !numbers || !told || !thinned) {
        return std::nullopt;
    }
    return job;
}

std::optional<deletion_job> set_aside_for_deletion(const std::string& folder,
                                                   std::string_view name) {
    // The name stays empty at first because it is formed from the id made in this same
    // initialiser.
    deletion_job job{new_job_id(), folder, {}};
    job.name = deleting_name(job.id);
    if (!platform::rename_child(platform::to_path(folder), name, job.name)) {
        return std::nullopt;
    }
    return job;
}

bool delete_set_aside(const deletion_job& job) {
    // The pattern is tested first, so a job with another name returns false before the disk is
    // touched.
    return is_deleting_name(job.name) &&
           platform::delete_child(platform::to_path(job.folder), job.name);
}

} // namespace telmaris::jobs
