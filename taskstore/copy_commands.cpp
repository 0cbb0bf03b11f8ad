#include "copy_commands.h"

#include <algorithm>
#include <stdexcept>

namespace telmaris::taskstore {
namespace {

using platform::command;
using platform::platform_profile;
using platform::window_style;

struct destination {
    const std::string& path;
    bool add_date;
    bool archive;
    const std::string& archive_command;
};

destination destination_of(const task_item& item, int d) {
    switch (d) {
    case 1:
        return {item.dest1, item.add_date1 == 1, item.arc_on1 == 1, item.arc_cmd1};
    case 2:
        return {item.dest2, item.add_date2 == 1, item.arc_on2 == 1, item.arc_cmd2};
    default:
        throw std::out_of_range("destination number must be 1 or 2");
    }
}

char separator(platform_profile profile) {
    return profile == platform_profile::windows ? '\\' : '/';
}

std::string copy_path_of(const task_item& item, const destination& dest, calendar_date today,
                         char sep) {
    const auto last = item.source.rfind(sep);
    const std::string nam = last == std::string::npos ? item.source : item.source.substr(last + 1);
    std::string path = dest.path;
    if (path.back() != sep) {
        path += sep;
    }
    path += nam;
    if (dest.add_date) {
        path += '_';
        path += date_text(today);
    }
    return path;
}

std::string quoted(std::string_view text) {
    std::string result;
    result.reserve(text.size() + 2);
    result += '"';
    result += text;
    result += '"';
    return result;
}

std::vector<command> windows_copy(const task_item& item, const std::string& copy_path) {
    // A blank before the switches: glued to the closing quote, some xcopy takes them as part of
    // the path.
    const char* switches = item.kind == 1 ? " /y/k/r/h" : " /e/y/k/r/h";
    return {
        {{"cmd /c md " + quoted(copy_path)}, window_style::hidden},
        {{"cmd /c xcopy " + quoted(item.source) + ' ' + quoted(copy_path) + switches},
         window_style::hidden},
    };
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

std::string with_trailing_slash(std::string path) {
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

std::vector<command> posix_copy(const task_item& item, const std::string& copy_path) {
    const std::string into = with_trailing_slash(copy_path);
    command copy{{"cp"}, window_style::hidden};
    if (item.kind == 1) {
        copy.args.insert(copy.args.end(), {"-pf", "--", item.source, into});
    } else {
        // "S/." copies the folder's contents, hidden entries included, into the copy folder.
        copy.args.insert(copy.args.end(),
                         {"-pRf", "--", with_trailing_slash(item.source) + ".", into});
    }
    return {{{"mkdir", "-p", "--", copy_path}, window_style::hidden}, std::move(copy)};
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
                      const std::string& archive_path) {
    const auto exe = archive_command.find(".exe");
    const std::size_t cut = exe != std::string::npos
                                ? exe + 4
                                : std::min(archive_command.find(' '), archive_command.size());
    command archive{{archive_command.substr(0, cut)}, window_style::minimized_focus};
    for (std::string& param : split_on_blanks(std::string_view(archive_command).substr(cut))) {
        archive.args.push_back(std::move(param));
    }
    archive.args.push_back(archive_path);
    archive.args.push_back(item.source);
    return archive;
}

} // namespace

std::optional<copy_plan> build_copy_commands(const task_item& item, int d,
                                             std::string_view archive_token, calendar_date today,
                                             platform::platform_profile profile) {
    const destination dest = destination_of(item, d);
    if (dest.path.empty()) {
        return std::nullopt;
    }
    const std::string copy_path = copy_path_of(item, dest, today, separator(profile));
    const bool windows = profile == platform_profile::windows;
    if (!dest.archive) {
        return copy_plan{copy_path,
                         windows ? windows_copy(item, copy_path) : posix_copy(item, copy_path)};
    }
    const bool rar = dest.archive_command.find(archive_token) != std::string::npos;
    const std::string archive_path = copy_path + (rar ? ".rar" : ".7z");
    return copy_plan{archive_path,
                     {windows ? windows_archive(item, dest.archive_command, archive_path)
                              : posix_archive(item, dest.archive_command, archive_path)}};
}

} // namespace telmaris::taskstore
