/*
 * Keeps a running copy's reading and the request to stop it as two small text files named after
 * the job id. A writer builds the text with field_writer and passes it to write_whole, which
 * renames a finished temporary over the file; read_progress loads it again and lets parse_progress
 * refuse what is not whole. No state stays in memory between calls, so the files alone link the
 * process that writes with the one that reads. Once the job has ended, remove_progress_files
 * deletes both with their temporaries.
 */
#include "jobs/job_progress.h"

#include "jobs/field_lines.h"

#include <charconv>
#include <fstream>
#include <system_error>
#include <vector>

namespace telmaris::jobs {
namespace {

constexpr std::string_view progress_kind = "telmaris progress 1";
constexpr std::string_view stop_kind = "telmaris stop 1";

std::filesystem::path with_extension(const std::filesystem::path& jobs_folder, std::string_view id,
                                     std::string_view extension) {
    return jobs_folder / (std::string(id) + std::string(extension));
}

// += appends to the file name without a separator, so "7.progress" becomes "7.progress.new" in the
// same folder and the rename stays within one file system. The name is fixed, which lets
// remove_progress_files find a temporary left behind.
std::filesystem::path temporary_of(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    temporary += ".new";
    return temporary;
}

// Written to a temporary beside it and renamed over it, so a reader sees the old text or the new.
bool write_whole(const std::filesystem::path& path, const std::string& text) {
    const std::filesystem::path temporary = temporary_of(path);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        // A full disk shows here, while the old file still stands. The block around the stream
        // closes it before the rename, which Windows can refuse for an open file.
        if (!out.flush()) {
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

// from_chars stops at the first character that is no digit, so the end must be compared too: "12"
// gives 12, while "12x", an empty text, "-3" and a number too large for 64 bits give nothing.
std::optional<std::int64_t> count_of(std::string_view text) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

} // namespace

std::filesystem::path progress_path(const std::filesystem::path& jobs_folder, std::string_view id) {
    return with_extension(jobs_folder, id, progress_extension);
}

std::filesystem::path stop_path(const std::filesystem::path& jobs_folder, std::string_view id) {
    return with_extension(jobs_folder, id, stop_extension);
}

std::string progress_text(const job_progress& progress) {
    field_writer out(progress_kind);
    out.add("files_done", progress.files_done);
    out.add("files_total", progress.files_total);
    out.add("bytes_done", progress.bytes_done);
    out.add("bytes_total", progress.bytes_total);
    out.add("started", progress.started);
    out.add("updated", progress.updated);
    out.add("archive", progress.archive ? 1 : 0);
    return out.text();
}

std::optional<job_progress> parse_progress(std::string_view text) {
    const std::optional<std::vector<field>> fields = read_fields(text, progress_kind);
    if (!fields) {
        return std::nullopt;
    }
    job_progress progress;
    // slots[i] takes the value of keys[i], so both lists must keep the same order.
    std::int64_t* const slots[] = {&progress.files_done, &progress.files_total,
                                   &progress.bytes_done, &progress.bytes_total,
                                   &progress.started,    &progress.updated};
    constexpr std::string_view keys[] = {"files_done",  "files_total", "bytes_done",
                                         "bytes_total", "started",     "updated"};
    int found = 0;
    for (const auto& [key, value] : *fields) {
        // Not counted in found, so a text without this key still parses and leaves archive false.
        if (key == "archive") {
            progress.archive = value == "1";
        }
        for (std::size_t i = 0; i < std::size(keys); ++i) {
            if (key != keys[i]) {
                continue;
            }
            const std::optional<std::int64_t> n = count_of(value);
            if (!n) {
                return std::nullopt;
            }
            *slots[i] = *n;
            ++found;
        }
    }
    // A reading that lacks only bytes_total leaves found at 5 instead of 6 and is refused, rather
    // than passed on with a total of 0.
    if (found != static_cast<int>(std::size(keys))) {
        return std::nullopt;
    }
    return progress;
}

bool write_progress(const std::filesystem::path& jobs_folder, std::string_view id,
                    const job_progress& progress) {
    return write_whole(progress_path(jobs_folder, id), progress_text(progress));
}

std::optional<job_progress> read_progress(const std::filesystem::path& jobs_folder,
                                          std::string_view id) {
    std::ifstream in(progress_path(jobs_folder, id), std::ios::binary);
    // A file that cannot be opened gives the same answer as a text that does not parse.
    if (!in) {
        return std::nullopt;
    }
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return parse_progress(text);
}

bool request_stop(const std::filesystem::path& jobs_folder, std::string_view id) {
    // The text holds no fields, since stop_requested looks only at whether the file exists.
    return write_whole(stop_path(jobs_folder, id), field_writer(stop_kind).text());
}

bool stop_requested(const std::filesystem::path& jobs_folder, std::string_view id) {
    std::error_code error;
    // With an error_code, a lookup that fails answers false and so reads as no request.
    return std::filesystem::exists(stop_path(jobs_folder, id), error);
}

void remove_progress_files(const std::filesystem::path& jobs_folder, std::string_view id) {
    std::error_code error;
    for (const std::filesystem::path& path :
         {progress_path(jobs_folder, id), stop_path(jobs_folder, id)}) {
        // Removing a missing file is no error, so a job that was never asked to stop needs no
        // special case.
        std::filesystem::remove(path, error);
        std::filesystem::remove(temporary_of(path), error);
    }
}

} // namespace telmaris::jobs
