#include "file_ops.h"
#include "handle_guard_win.h"
#include "long_path_win.h"
#include "wide_text_win.h"

#include <aclapi.h>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>
#include <windows.h>

namespace telmaris::platform {
namespace {

// Owns a search handle, which must be closed with FindClose, not CloseHandle. Copying is off
// because two owners would close it twice.
class find_guard {
public:
    explicit find_guard(HANDLE find) : find_(find) {}
    find_guard(const find_guard&) = delete;
    find_guard& operator=(const find_guard&) = delete;
    ~find_guard() {
        if (find_ != INVALID_HANDLE_VALUE) {
            ::FindClose(find_);
        }
    }
    bool valid() const { return find_ != INVALID_HANDLE_VALUE; }
    HANDLE get() const { return find_; }

private:
    HANDLE find_;
};

bool write_all(HANDLE file, std::string_view data) {
    while (!data.empty()) {
        // WriteFile counts in 32 bits. A text of exactly 4 GiB cast directly would give 0, and the
        // loop would not advance; in pieces of at most 1 GiB, 2.5 GiB goes as 1, 1 and 0.5.
        const DWORD chunk = data.size() > 1U << 30 ? 1U << 30 : static_cast<DWORD>(data.size());
        DWORD written = 0;
        if (::WriteFile(file, data.data(), chunk, &written, nullptr) == 0) {
            return false;
        }
        // Advances by what was really written, which may be less than the piece offered.
        data.remove_prefix(written);
    }
    return true;
}

// A failed attribute query, a folder and a link or junction all count as not plain, so callers can
// pass the result of GetFileAttributesW unchecked.
bool is_plain_file(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES &&
           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
}

// Copies keep the read-only attribute of their sources, and a read-only file cannot be deleted.
bool delete_plain_file(const std::wstring& path, DWORD attributes) {
    // Clears that one bit and keeps the others. The call's result can be ignored: if the attribute
    // stays, the deletion fails and reports it.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        ::SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }
    return ::DeleteFileW(path.c_str()) != 0;
}

// A read-only folder cannot be removed either.
bool remove_folder(const std::wstring& path, DWORD attributes) {
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        ::SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }
    return ::RemoveDirectoryW(path.c_str()) != 0;
}

// Every listing of a subfolder brings these two; following them would send delete_tree round in
// the same folder or up into its parent.
bool is_dot_entry(const WIN32_FIND_DATAW& entry) {
    const std::wstring_view name = entry.cFileName;
    return name == L"." || name == L"..";
}

// Calls visit(full path, attributes) for each entry directly in `folder`.
template <class Visit> bool for_each_entry(const std::filesystem::path& folder, Visit visit) {
    WIN32_FIND_DATAW entry{};
    const find_guard find(::FindFirstFileW((folder / L"*").c_str(), &entry));
    if (!find.valid()) {
        // False says that the listing could not be started.
        return false;
    }
    // FindFirstFileW has already filled in the first entry, so the visit comes before the first
    // FindNextFileW.
    do {
        if (!is_dot_entry(entry)) {
            visit((folder / entry.cFileName).wstring(), entry.dwFileAttributes);
        }
    } while (::FindNextFileW(find.get(), &entry) != 0);
    return true;
}

// A link or junction goes by itself, never what it points to.
bool delete_tree(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = ::GetLastError();
        // An entry already gone counts as deleted; any other error, such as denied access, means
        // it may still be there.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A link or junction goes by itself; what it points to stays.
    if (folder && (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        bool all_gone = true;
        for_each_entry(path, [&](const std::wstring& entry, DWORD) {
            // The recursive call stands first on purpose: with all_gone in front, one failure
            // would short-circuit the rest and leave the remaining entries undeleted.
            all_gone = delete_tree(entry) && all_gone;
        });
        // The folder goes last, since RemoveDirectoryW takes only an empty one. That also covers a
        // listing that failed: a folder with entries left in it is refused.
        return all_gone && remove_folder(path.wstring(), attributes);
    }
    // A link to a folder carries the directory attribute and must go through RemoveDirectoryW;
    // DeleteFileW handles links to files.
    return folder ? remove_folder(path.wstring(), attributes)
                  : delete_plain_file(path.wstring(), attributes);
}

// The file's bytes as they stand.
text_file read_bytes(const std::filesystem::path& path) {
    const handle_guard file(::CreateFileW(path.c_str(), GENERIC_READ,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        // Fetched at once, before another call can change the thread's last error.
        const DWORD error = ::GetLastError();
        const bool missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return {missing ? read_outcome::not_found : read_outcome::failed, {}};
    }
    std::string bytes;
    char buffer[65536];
    DWORD n = 0;
    while (::ReadFile(file.get(), buffer, static_cast<DWORD>(sizeof buffer), &n, nullptr) != 0) {
        // A successful read of zero bytes is the end of the file. Leaving the loop through its
        // condition means a read failed, and the partial bytes are dropped.
        if (n == 0) {
            return {read_outcome::ok, std::move(bytes)};
        }
        bytes.append(buffer, n);
    }
    return {read_outcome::failed, {}};
}

} // namespace

std::optional<std::string> to_file_code_page(std::string_view utf8) {
    const std::optional<std::wstring> wide = widen_exactly(utf8, CP_UTF8);
    // The text passes through UTF-16, and either step may refuse: bytes that do not widen exactly,
    // or a character the code page lacks, give nothing instead of a substitute.
    return wide ? narrow_exactly(*wide, ::GetACP()) : std::nullopt;
}

std::string from_file_code_page(std::string_view bytes) {
    return narrow(widen(bytes, CP_ACP), CP_UTF8);
}

text_file read_text_file(const std::filesystem::path& path) {
    text_file file = read_bytes(path);
    // Done for every outcome; after a failed read the text is empty.
    file.text = from_file_code_page(file.text);
    return file;
}

// Skips the conversion: bytes already in UTF-8 would be garbled if taken for the code page.
text_file read_utf8_file(const std::filesystem::path& path) {
    return read_bytes(path);
}

namespace {

// Created as a new file: an entry somebody left at the temporary's name, a link among them, is
// removed as itself first and never written through.
HANDLE create_temporary(const std::wstring& temp) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const HANDLE file = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                          FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file != INVALID_HANDLE_VALUE || ::GetLastError() != ERROR_FILE_EXISTS ||
            ::DeleteFileW(temp.c_str()) == 0) {
            return file;
        }
    }
    return INVALID_HANDLE_VALUE;
}

std::optional<std::filesystem::path> write_temporary(const std::filesystem::path& path,
                                                     std::string_view utf8_text, bool flush) {
    const std::optional<std::string> bytes = to_file_code_page(utf8_text);
    if (!bytes) {
        return std::nullopt;
    }
    const std::wstring temp =
        path.wstring() + L"." + std::to_wstring(::GetCurrentProcessId()) + L".tmp";
    handle_guard file(create_temporary(temp));
    if (!file.valid()) {
        return std::nullopt;
    }
    const bool written =
        write_all(file.get(), *bytes) && (!flush || ::FlushFileBuffers(file.get()) != 0);
    const bool closed = file.close();
    if (!written || !closed) {
        ::DeleteFileW(temp.c_str());
        return std::nullopt;
    }
    return std::filesystem::path(temp);
}

} // namespace

std::optional<std::filesystem::path> write_beside(const std::filesystem::path& path,
                                                  std::string_view utf8_text) {
    return write_temporary(path, utf8_text, true);
}

bool move_into_place(const std::filesystem::path& temporary, const std::filesystem::path& path,
                     folder_flush) {
    // Written through, every rename is on the disk when the call returns.
    if (::MoveFileExW(temporary.c_str(), path.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

void flush_folder(const std::filesystem::path&) {}

// A protected access list naming the user alone: nothing inherited from the folder stays.
bool keep_to_owner(const std::filesystem::path& path) {
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return false;
    }
    const handle_guard token_guard(token);
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> user(size);
    if (size == 0 || !::GetTokenInformation(token, TokenUser, user.data(), size, &size)) {
        return false;
    }
    EXPLICIT_ACCESSW access{};
    access.grfAccessPermissions = GENERIC_ALL;
    access.grfAccessMode = SET_ACCESS;
    access.grfInheritance = NO_INHERITANCE;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_USER;
    access.Trustee.ptstrName =
        static_cast<LPWSTR>(reinterpret_cast<TOKEN_USER*>(user.data())->User.Sid);
    PACL list = nullptr;
    if (::SetEntriesInAclW(1, &access, nullptr, &list) != ERROR_SUCCESS) {
        return false;
    }
    std::wstring name = path.wstring();
    const DWORD set =
        ::SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT,
                                DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                nullptr, nullptr, list, nullptr);
    ::LocalFree(list);
    return set == ERROR_SUCCESS;
}

bool replace_file_whole(const std::filesystem::path& path, std::string_view utf8_text) {
    const std::optional<std::filesystem::path> temporary = write_beside(path, utf8_text);
    return temporary && move_into_place(*temporary, path);
}

bool replace_file_unflushed(const std::filesystem::path& path, std::string_view utf8_text) {
    const std::optional<std::filesystem::path> temporary = write_temporary(path, utf8_text, false);
    if (!temporary) {
        return false;
    }
    if (::MoveFileExW(temporary->c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) == 0) {
        ::DeleteFileW(temporary->c_str());
        return false;
    }
    return true;
}

// The attributes are fetched once and serve both the check and the clearing of the read-only bit.
bool delete_file(const std::filesystem::path& path) {
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return is_plain_file(attributes) && delete_plain_file(path.wstring(), attributes);
}

bool delete_child(const std::filesystem::path& folder, std::string_view name) {
    // A colon is refused as well as the separators: it marks a drive or a file's named stream, and
    // joining a path with `C:x` would discard the folder in front. The NUL check keeps a name from
    // being cut short by the system call.
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of("\\/:") != std::string_view::npos ||
        name.find('\0') != std::string_view::npos) {
        return false;
    }
    // Held open without sharing deletion, the folder cannot be renamed or replaced meanwhile.
    const handle_guard held(::CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    // Set aside under a longer name, a copy's paths may pass Windows' limit: none applies here.
    return held.valid() &&
           delete_tree(std::filesystem::path(extended_length(folder.wstring())) / to_path(name));
}

bool rename_child(const std::filesystem::path& folder, std::string_view from, std::string_view to) {
    // The same rule as in delete_child, applied to both names: a separator in the new name would
    // otherwise move the entry to another folder.
    const auto plain = [](std::string_view name) {
        return !name.empty() && name != "." && name != ".." &&
               name.find_first_of("\\/:") == std::string_view::npos &&
               name.find('\0') == std::string_view::npos;
    };
    if (!plain(from) || !plain(to)) {
        return false;
    }
    // Held open without sharing deletion, the folder cannot be renamed or replaced meanwhile;
    // MoveFileExW without REPLACE_EXISTING renames a link itself and never overwrites.
    const handle_guard held(::CreateFileW(folder.c_str(), FILE_LIST_DIRECTORY,
                                          FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                          OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return held.valid() &&
           ::MoveFileExW((folder / to_path(from)).c_str(), (folder / to_path(to)).c_str(), 0) != 0;
}

std::optional<std::string> entry_identity(const std::filesystem::path& path) {
    // Asking for attributes alone and sharing everything lets the query work while others have the
    // file open. FILE_FLAG_BACKUP_SEMANTICS is what allows a folder to be opened, and
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself, not its target.
    const handle_guard entry(::CreateFileW(
        path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
        nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
        nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!entry.valid() || ::GetFileInformationByHandle(entry.get(), &info) == 0) {
        return std::nullopt;
    }
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // With high 2 and low 5 the index is 8589934597.
    const unsigned long long index =
        (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    // File indexes repeat from volume to volume, so the serial number goes in front.
    return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(index);
}

std::optional<std::int64_t> entry_made_time(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) == 0) {
        return std::nullopt;
    }
    // 100 ns steps since 1601.
    constexpr long long steps_per_second = 10000000;
    constexpr long long seconds_1601_to_1970 = 11644473600;
    const unsigned long long steps =
        (static_cast<unsigned long long>(data.ftCreationTime.dwHighDateTime) << 32) |
        data.ftCreationTime.dwLowDateTime;
    return static_cast<std::int64_t>(steps / steps_per_second) - seconds_1601_to_1970;
}

void remove_temporaries_of(const std::filesystem::path& path) {
    // write_beside's pattern: the name, a dot, the writer's process id and ".tmp".
    const std::wstring prefix = path.filename().wstring() + L".";
    for_each_entry(path.parent_path(), [&](const std::wstring& entry, DWORD attributes) {
        const std::wstring name = std::filesystem::path(entry).filename().wstring();
        if (!is_plain_file(attributes) || !name.starts_with(prefix) || !name.ends_with(L".tmp")) {
            return;
        }
        // Takes what lies between prefix and ending: in `tasks.txt.4312.tmp`, 18 - 10 - 4 leaves
        // the 4 digits. In `tasks.txt.tmp` the two overlap on the dot, and 13 - 10 - 4 wraps round
        // to a huge count; substr cuts that to `tmp`, which the digit test rejects.
        const std::wstring_view digits =
            std::wstring_view(name).substr(prefix.size(), name.size() - prefix.size() - 4);
        // The empty case needs its own test, because all_of is true for no characters:
        // `tasks.txt..tmp` would pass.
        if (!digits.empty() && std::all_of(digits.begin(), digits.end(),
                                           [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
            ::DeleteFileW(entry.c_str());
        }
    });
}

std::filesystem::path program_folder() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD size = static_cast<DWORD>(buffer.size());
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), size);
        if (length == 0) {
            // An empty path tells the caller that the program's name could not be had.
            return {};
        }
        // A name that does not fit is cut and the full buffer size returned, so only a smaller
        // length proves it complete. Otherwise the buffer doubles, from 260 to 520 to 1040, and
        // the call is made again.
        if (length < size) {
            return std::filesystem::path(std::wstring(buffer.data(), length)).parent_path();
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<std::string> absent_drive(std::string_view path) {
    const bool lettered =
        path.size() >= 2 && path[1] == ':' &&
        ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z'));
    if (!lettered) {
        return std::nullopt;
    }
    const std::wstring root{static_cast<wchar_t>(path[0]), L':', L'\\'};
    if (::GetDriveTypeW(root.c_str()) != DRIVE_NO_ROOT_DIR) {
        return std::nullopt;
    }
    return std::string(path.substr(0, 2));
}

} // namespace telmaris::platform
