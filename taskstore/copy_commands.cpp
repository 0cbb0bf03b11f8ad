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

// Started without cmd, which would expand %NAME% even inside quotes. A blank before the
// switches: glued to the closing quote, some xcopy takes them as part of the path. A folder's
// tree goes whole (/e), into `to` made first when `make_to` (/i).
command xcopy(std::string_view from, std::string_view to, bool folder, bool make_to) {
    const char* switches = !folder ? " /y/k/r/h" : make_to ? " /e/i/y/k/r/h" : " /e/y/k/r/h";
    return {{"xcopy " + quoted(from) + ' ' + quoted(to) + switches}, window_style::hidden};
}

// The runner has made the staging folder already; xcopy fills it.
command windows_copy(const task_item& item, const std::string& staging_path) {
    return xcopy(item.source, staging_path, !item.is_file(), false);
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

// Run inside the staging folder, where "./" is that folder.
command cp(const char* switches, std::string_view from, std::string_view to) {
    return {{"cp", switches, "--", std::string(from), std::string(to)}, window_style::hidden};
}

// "S/." is the source folder's contents, hidden entries included.
command posix_copy(const task_item& item) {
    if (item.is_file()) {
        return cp("-pf", item.source, "./");
    }
    return cp("-pRf", platform::with_trailing_separator(item.source, platform_profile::posix) + ".",
              "./");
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

jobs::command restore_copy_command(std::string_view entry, bool folder, std::string_view staging,
                                   std::string_view name, platform::platform_profile profile) {
    if (profile == platform_profile::windows) {
        return xcopy(entry,
                     std::string(staging) + '\\' +
                         (folder ? std::string(name) + '\\' : std::string()),
                     folder, folder);
    }
    // The entry as it lies in the copy, a link as a link; "./" keeps a name that begins with '-'
    // from reading as a switch.
    return cp("-pRf", entry, "./" + std::string(name));
}

jobs::command extract_command(std::string_view seven_zip, std::string_view archive,
                              std::string_view inside, std::string_view into,
                              platform::platform_profile profile) {
    if (profile == platform_profile::windows) {
        return {{quoted(seven_zip) + " x -y -o" + quoted(into) + " -- " + quoted(archive) +
                 (inside.empty() ? std::string() : ' ' + quoted(inside))},
                window_style::hidden};
    }
    command extract{
        {std::string(seven_zip), "x", "-y", "-o" + std::string(into), "--", std::string(archive)},
        window_style::hidden};
    if (!inside.empty()) {
        extract.args.emplace_back(inside);
    }
    return extract;
}

jobs::command archive_test_command(std::string_view seven_zip, std::string_view archive,
                                   platform::platform_profile profile) {
    if (profile == platform_profile::windows) {
        return {{quoted(seven_zip) + " t -- " + quoted(archive)}, window_style::hidden};
    }
    return {{std::string(seven_zip), "t", "--", std::string(archive)}, window_style::hidden};
}

} // namespace telmaris::taskstore
