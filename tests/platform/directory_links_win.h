#pragma once

#include "platform/file_ops.h"

#include <filesystem>
#include <string>
#include <vector>
#include <windows.h>

// After windows.h, whose definitions it needs.
#include <winioctl.h>

namespace telmaris::test {
namespace detail {

// The mount point form of a reparse point, which winnt.h leaves to the driver kit.
struct junction_data {
    DWORD tag;
    WORD data_length;
    WORD reserved;
    WORD target_offset;
    WORD target_length;
    WORD print_offset;
    WORD print_length;
    wchar_t paths[MAX_PATH * 2];
};

inline bool make_junction(const std::filesystem::path& target, const std::filesystem::path& link) {
    if (::CreateDirectoryW(link.c_str(), nullptr) == 0) {
        return false;
    }
    const std::wstring substitute = L"\\??\\" + target.wstring();
    const std::wstring print = target.wstring();
    junction_data data{};
    data.tag = IO_REPARSE_TAG_MOUNT_POINT;
    data.target_length = static_cast<WORD>(substitute.size() * sizeof(wchar_t));
    data.print_offset = static_cast<WORD>(data.target_length + sizeof(wchar_t));
    data.print_length = static_cast<WORD>(print.size() * sizeof(wchar_t));
    substitute.copy(data.paths, substitute.size());
    print.copy(data.paths + substitute.size() + 1, print.size());
    data.data_length = static_cast<WORD>(4 * sizeof(WORD) + data.print_offset + data.print_length +
                                         sizeof(wchar_t));
    const HANDLE folder =
        ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    DWORD returned = 0;
    const bool made = folder != INVALID_HANDLE_VALUE &&
                      ::DeviceIoControl(folder, FSCTL_SET_REPARSE_POINT, &data,
                                        data.data_length + 8U, nullptr, 0, &returned, nullptr) != 0;
    ::CloseHandle(folder);
    if (!made) {
        ::RemoveDirectoryW(link.c_str());
    }
    return made;
}

inline bool is_directory_link(const std::filesystem::path& link) {
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    const DWORD both = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT;
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & both) == both;
}

// Wine 8 makes neither junctions nor directory symbolic links, but shows a Linux symbolic link
// as a directory link; it also runs Linux programs, and names a path's Linux form.
inline bool make_linux_link(const std::filesystem::path& target,
                            const std::filesystem::path& link) {
    using unix_name_of = char*(CDECL*)(const wchar_t*);
    const auto unix_name = reinterpret_cast<unix_name_of>(reinterpret_cast<void (*)()>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unix_name == nullptr) {
        return false;
    }
    const auto linux_form = [&](const std::filesystem::path& path) {
        char* name = unix_name(path.c_str());
        const std::wstring text = name == nullptr ? L"" : platform::to_path(name).wstring();
        ::HeapFree(::GetProcessHeap(), 0, name);
        return text;
    };
    std::wstring line = L"Z:\\bin\\ln -s \"" + linux_form(target) + L"\" \"" +
                        linux_form(link.parent_path()) + L"/" + link.filename().wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (::CreateProcessW(L"Z:\\bin\\ln", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                         &startup, &process) == 0) {
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    // The handle of a Linux process tells nothing of its end: the link is waited for.
    for (int waited = 0; waited < 1000 && !is_directory_link(link); ++waited) {
        ::Sleep(10);
    }
    return is_directory_link(link);
}

} // namespace detail

/// Links in `folder` to the folder `target`, one of each kind this system can make: a junction
/// ("junction"), a directory symbolic link ("symlink"), and under Wine, which can make neither,
/// a Linux symbolic link ("linux link"). The names of those made.
inline std::vector<std::string> make_directory_links(const std::filesystem::path& target,
                                                     const std::filesystem::path& folder) {
    std::vector<std::string> made;
    if (detail::make_junction(target, folder / "junction")) {
        made.emplace_back("junction");
    }
    if (::CreateSymbolicLinkW((folder / "symlink").c_str(), target.c_str(),
                              SYMBOLIC_LINK_FLAG_DIRECTORY |
                                  SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0 &&
        detail::is_directory_link(folder / "symlink")) {
        made.emplace_back("symlink");
    }
    if (made.empty() && detail::make_linux_link(target, folder / "linux link")) {
        made.emplace_back("linux link");
    }
    return made;
}

/// A link at `link` to the folder `target`, of the first kind this system can make.
inline bool make_directory_link(const std::filesystem::path& target,
                                const std::filesystem::path& link) {
    return detail::make_junction(target, link) ||
           (::CreateSymbolicLinkW(link.c_str(), target.c_str(),
                                  SYMBOLIC_LINK_FLAG_DIRECTORY |
                                      SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0 &&
            detail::is_directory_link(link)) ||
           detail::make_linux_link(target, link);
}

} // namespace telmaris::test
