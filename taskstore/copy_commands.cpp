#include "copy_commands.h"

#include "jobs/remote_destination.h"
#include "taskstore/copy_names.h"
#include "taskstore/destination.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace telmaris::taskstore {
namespace {

using jobs::command;
using jobs::window_style;
using platform::platform_profile;

std::string quoted(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    result += '"';
    result += text;
    result += '"';
    return result;
}

// The runner has made the staging folder already; xcopy fills it, started without cmd, which
// would expand %NAME% even inside quotes. A blank before the switches: glued to the closing
// quote, some xcopy takes them as part of the path.
command windows_copy(const task_item& item, const std::string& staging_path) {
    const char* switches = item.is_file() ? " /y/k/r/h" : " /e/y/k/r/h";
    return {{"xcopy " + quoted(item.source) + ' ' + quoted(staging_path) + switches},
            window_style::hidden};
}

// With q the place of the first ".exe" counted from 1 (0 when there is none), the archiver is
// the first q + 3 characters and its parameters the rest: without ".exe" that is a cut after 3.
command windows_archive(const task_item& item, const std::string& archive_command,
                        const std::string& archive_path) {
    const auto exe = archive_command.find(".exe");
    const std::size_t cut = exe == std::string::npos ? 3 : exe + 4;
    const std::string arhivator = archive_command.substr(0, cut);
    const std::string arc_params = cut < archive_command.size() ? archive_command.substr(cut) : "";
    return {
        {quoted(arhivator) + arc_params + ' ' + quoted(archive_path) + ' ' + quoted(item.source)},
        window_style::minimized_focus};
}

// Run inside the staging folder: "./" is that folder, and "S/." the source folder's contents,
// hidden entries included.
command posix_copy(const task_item& item) {
    command copy{{"cp"}, window_style::hidden};
    if (item.is_file()) {
        copy.args.insert(copy.args.end(), {"-pf", "--", item.source, "./"});
    } else {
        copy.args.insert(
            copy.args.end(),
            {"-pRf", "--",
             platform::with_trailing_separator(item.source, platform_profile::posix) + ".", "./"});
    }
    return copy;
}

std::vector<std::string> split_on_blanks(std::string_view text) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto end = std::min(text.find(' ', start), text.size());
        if (end > start) {
            words.emplace_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return words;
}

command posix_archive(const task_item& item, const std::string& archive_command,
                      const std::string& archive_name) {
    const auto exe = archive_command.find(".exe");
    const std::size_t cut = exe != std::string::npos
                                ? exe + 4
                                : std::min(archive_command.find(' '), archive_command.size());
    command archive{{archive_command.substr(0, cut)}, window_style::minimized_focus};
    for (std::string& param : split_on_blanks(std::string_view(archive_command).substr(cut))) {
        archive.args.push_back(std::move(param));
    }
    // "./" keeps a name that begins with '-' from reading as a switch.
    archive.args.push_back("./" + archive_name);
    archive.args.push_back(item.source);
    return archive;
}

// rclone's steps are the runner's own; only an archive's command is formed here, to be run in a
// local staging folder, its working folder on both systems, before that folder is copied.
jobs::copy_job remote_job(jobs::copy_job job, const task_item& item, const const_destination& dest,
                          bool windows) {
    if (dest.archives()) {
        job.kind = jobs::copy_kind::archive;
        job.commands = {windows ? windows_archive(item, dest.arc_cmd, job.final_name)
                                : posix_archive(item, dest.arc_cmd, job.final_name)};
    } else {
        job.kind = item.is_file() ? jobs::copy_kind::file : jobs::copy_kind::folder;
    }
    return job;
}

} // namespace

std::optional<jobs::copy_job> build_copy_commands(const task_item& item, int d,
                                                  std::string_view archive_token,
                                                  calendar_date today,
                                                  platform::platform_profile profile,
                                                  std::string_view job_id) {
    const const_destination dest = destination_of(item, d);
    if (!dest.is_set()) {
        return std::nullopt;
    }
    jobs::copy_job job;
    job.id = job_id;
    job.destination = d;
    job.source = item.source;
    job.destination_folder = dest.path;
    job.final_name =
        jobs::copy_name(copy_name_form_of(item, d, archive_token, profile), copy_day_of(today));
    job.copy_path = jobs::copy_path_in(dest.path, job.final_name, profile);
    const bool windows = profile == platform_profile::windows;
    if (jobs::is_remote_destination(dest.path)) {
        return remote_job(std::move(job), item, dest, windows);
    }
    const std::string base = platform::with_trailing_separator(dest.path, profile);
    const std::string staging_path = base + job.staging_name(profile);
    if (dest.archives()) {
        job.kind = jobs::copy_kind::archive;
        job.commands = {windows ? windows_archive(item, dest.arc_cmd,
                                                  staging_path + platform::path_separator(profile) +
                                                      job.final_name)
                                : posix_archive(item, dest.arc_cmd, job.final_name)};
    } else {
        job.kind = item.is_file() ? jobs::copy_kind::file : jobs::copy_kind::folder;
        job.commands = {windows ? windows_copy(item, staging_path) : posix_copy(item)};
    }
    return job;
}

} // namespace telmaris::taskstore
