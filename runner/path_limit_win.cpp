#include "runner/path_limit_win.h"

#include "platform/long_path_win.h"
#include "platform/wide_text_win.h"

#include <string_view>
#include <utility>
#include <windows.h>

namespace telmaris::runner {
namespace {

std::wstring joined(const std::wstring& folder, std::wstring_view name) {
    std::wstring path = folder;
    if (!path.empty() && path.back() != L'\\') {
        path += L'\\';
    }
    path += name;
    return path;
}

// The longest path below `folder` relative to it, its leading backslash included. Links are not
// followed: xcopy copies a link's own entry, and nothing below it is counted.
void longest_below(const std::wstring& folder, const std::wstring& relative,
                   std::wstring& longest) {
    WIN32_FIND_DATAW entry{};
    // The extended form lets the walk list folders whose own paths are past the limit; one that
    // cannot be listed adds nothing.
    const HANDLE find =
        ::FindFirstFileW((platform::extended_length(folder) + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::wstring_view name = entry.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        const std::wstring below = relative + L"\\" + entry.cFileName;
        if (below.size() > longest.size()) {
            longest = below;
        }
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
            (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            longest_below(folder + L"\\" + entry.cFileName, below, longest);
        }
    } while (::FindNextFileW(find, &entry) != 0);
    ::FindClose(find);
}

std::string utf8(const std::wstring& text) {
    return platform::narrow(text, CP_UTF8);
}

std::string past_limit() {
    return ", past the " + std::to_string(longest_windows_path) + " that Windows allows";
}

jobs::failure_reason too_long(const char* which, const std::wstring& path, std::string english) {
    return {jobs::reason_kind::path_too_long,
            {{"which", which},
             {"path", utf8(path)},
             {"length", std::to_string(path.size())},
             {"limit", std::to_string(longest_windows_path)}},
            std::move(english)};
}

} // namespace

std::optional<jobs::failure_reason> path_past_limit(const jobs::copy_job& job,
                                                    const std::wstring& dest) {
    std::wstring source = platform::widen(job.source, CP_UTF8);
    while (source.size() > 3 && source.back() == L'\\') {
        source.pop_back();
    }
    const std::wstring staging = platform::widen(job.staging_name(), CP_UTF8);
    const std::wstring final_name = platform::widen(job.final_name, CP_UTF8);
    // What lands in the copy's folder, from its folder on: the deepest entry of a source folder,
    // or a file item's own name.
    std::wstring inside;
    std::wstring deepest = source;
    const bool restore = job.kind == jobs::copy_kind::restore;
    // A restore fetched from a remote has no source on this machine to walk.
    if (job.kind == jobs::copy_kind::folder || (restore && !source.empty())) {
        longest_below(source, L"", inside);
        if (!inside.empty()) {
            deepest = joined(source, std::wstring_view(inside).substr(1));
        }
    } else if (job.kind == jobs::copy_kind::file) {
        inside = L"\\" + source.substr(source.find_last_of(L'\\') + 1);
    }
    // An archiver reads its source itself, and may well take long paths.
    if (job.kind != jobs::copy_kind::archive && deepest.size() > longest_windows_path) {
        return too_long("source", deepest,
                        "the source path " + utf8(deepest) + " is " +
                            std::to_string(deepest.size()) + " characters long" + past_limit());
    }
    std::wstring staged = joined(dest, staging);
    std::wstring final_path = joined(dest, final_name);
    // A restored entry lies under its own name in the staging, and takes that name in its folder.
    if (restore) {
        staged = joined(staged, final_name);
    }
    if (job.kind == jobs::copy_kind::archive) {
        staged = joined(staged, final_name);
    } else {
        staged += inside;
        final_path += inside;
    }
    const std::wstring& longest = staged.size() > final_path.size() ? staged : final_path;
    if (longest.size() > longest_windows_path) {
        // The user knows the source's file, not the staging folder's name in the copy's path.
        const std::wstring entry =
            job.kind == jobs::copy_kind::folder || restore ? deepest : source;
        jobs::failure_reason reason =
            too_long("copy", longest,
                     "the copy would have a path of " + std::to_string(longest.size()) +
                         " characters" + past_limit() + ": " + utf8(longest));
        reason.fields.emplace_back("source", utf8(entry));
        return reason;
    }
    return std::nullopt;
}

} // namespace telmaris::runner
