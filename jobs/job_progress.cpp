/*
 * Carries a running copy's progress out to whoever shows it, and a request to stop back to its
 * runner, through two small files in the jobs folder named after the job's id. A reading goes
 * through progress_text into the file, and comes back through read_progress, which checks the file
 * before parse_progress checks the text. The stop file works by being there: its content is never
 * read here. Once the job has ended, remove_progress_files clears both.
 */
#include "jobs/job_progress.h"

#include "jobs/field_lines.h"
#include "platform/file_ops.h"

#include <charconv>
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

// A reading is a few lines: a larger file, or one that is not a plain file of its own (a link,
// a device), is nobody's reading and is never read whole.
constexpr std::uintmax_t largest_reading = 4096;

std::optional<std::int64_t> count_of(std::string_view text) {
    // The whole text must be a number of zero or more: `0` is taken, while `-1`, `12x` and an
    // empty text give nothing.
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
    // Slots and keys are paired by position, so keys[2], `bytes_done`, fills slots[2]. A new count
    // has to go into both arrays at the same place: a shift would store values in the wrong
    // member, and a longer key list would index past the slots.
    std::int64_t* const slots[] = {&progress.files_done, &progress.files_total,
                                   &progress.bytes_done, &progress.bytes_total,
                                   &progress.started,    &progress.updated};
    constexpr std::string_view keys[] = {"files_done",  "files_total", "bytes_done",
                                         "bytes_total", "started",     "updated"};
    int found = 0;
    for (const auto& [key, value] : *fields) {
        // Not one of the counted fields: any value but 1 reads as false, and a missing line leaves
        // the default, false.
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
    // A reading with a count left out and none repeated ends with 5 found instead of 6 and is
    // refused, so a missing total is not taken for a total of 0.
    if (found != static_cast<int>(std::size(keys))) {
        return std::nullopt;
    }
    return progress;
}

bool write_progress(const std::filesystem::path& jobs_folder, std::string_view id,
                    const job_progress& progress) {
    return platform::replace_file_unflushed(progress_path(jobs_folder, id),
                                            progress_text(progress));
}

std::optional<job_progress> read_progress(const std::filesystem::path& jobs_folder,
                                          std::string_view id) {
    const std::filesystem::path path = progress_path(jobs_folder, id);
    std::error_code error;
    // symlink_status looks at the name itself and does not follow a link, so a link shows up as a
    // link and is turned away below. A missing file is no regular file and ends there as well.
    const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
    // The order matters: the size is asked for only once the file is known to be a plain one, and
    // the last `error` is the one file_size has just set.
    if (error || !std::filesystem::is_regular_file(status) ||
        std::filesystem::file_size(path, error) > largest_reading || error) {
        return std::nullopt;
    }
    const platform::text_file file = platform::read_text_file(path);
    // The size is tested again on what was actually read, because the runner may have put another
    // file in place since it was measured.
    if (file.outcome != platform::read_outcome::ok || file.text.size() > largest_reading) {
        return std::nullopt;
    }
    return parse_progress(file.text);
}

// The text is the kind line alone, without fields. Asking twice does no harm, as the second
// request replaces the first.
bool request_stop(const std::filesystem::path& jobs_folder, std::string_view id) {
    return platform::replace_file_unflushed(stop_path(jobs_folder, id),
                                            field_writer(stop_kind).text());
}

bool stop_requested(const std::filesystem::path& jobs_folder, std::string_view id) {
    std::error_code error;
    // Only the name is looked for. An error while looking counts as no request, so the copy goes
    // on.
    return std::filesystem::exists(stop_path(jobs_folder, id), error);
}

void remove_progress_files(const std::filesystem::path& jobs_folder, std::string_view id) {
    std::error_code error;
    // Both files are written by way of replace_file_unflushed, so the temporaries of both are
    // cleared. A file that was never written is no error for remove. This has to wait for the end
    // of the job, or the next reading would bring the progress file back.
    for (const std::filesystem::path& path :
         {progress_path(jobs_folder, id), stop_path(jobs_folder, id)}) {
        std::filesystem::remove(path, error);
        platform::remove_temporaries_of(path);
    }
}

} // namespace telmaris::jobs
