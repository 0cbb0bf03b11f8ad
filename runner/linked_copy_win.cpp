#include "runner/linked_copy_win.h"

#include "jobs/link_source.h"
#include "platform/wide_text_win.h"
#include "runner/copy_selection.h"
#include "runner/links_unsupported.h"
#include "taskstore/cache_tag.h"
#include "taskstore/leave_out_rules.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <utility>
#include <vector>
#include <windows.h>

namespace telmaris::runner {
namespace {

// The attributes a copy keeps of its source; the archive bit is the system's to set.
constexpr DWORD kept_attributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

std::string utf8(const std::wstring& wide) {
    return platform::narrow(wide, CP_UTF8);
}

// Write access is asked for because FlushFileBuffers needs it, though nothing is written through
// the handle.
HANDLE open_for_flush(const std::wstring& path, DWORD flags) {
    return ::CreateFileW(path.c_str(), GENERIC_WRITE,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, flags, nullptr);
}

// Some file systems (FAT, exFAT, shares without links) refuse a link; some drivers make one and
// count one name. Only a link count of two after linking proves it.
bool takes_links(const std::wstring& staging) {
    const std::wstring probe = staging + L"\\.tu-link-probe";
    const std::wstring linked = staging + L"\\.tu-link-probe-2";
    const HANDLE made = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    // CREATE_NEW also fails when the name is taken, and then nothing is deleted.
    if (made == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::CloseHandle(made);
    bool two = false;
    if (::CreateHardLinkW(linked.c_str(), probe.c_str(), nullptr) != 0) {
        const HANDLE opened = ::CreateFileW(probe.c_str(), FILE_READ_ATTRIBUTES,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        BY_HANDLE_FILE_INFORMATION information{};
        two = opened != INVALID_HANDLE_VALUE &&
              ::GetFileInformationByHandle(opened, &information) != 0 &&
              information.nNumberOfLinks == 2;
        if (opened != INVALID_HANDLE_VALUE) {
            ::CloseHandle(opened);
        }
        ::DeleteFileW(linked.c_str());
    }
    ::DeleteFileW(probe.c_str());
    return two;
}

using file_key = std::pair<DWORD, unsigned long long>; ///< volume and file index

struct file_identity {
    file_key key;
    DWORD links = 0;
};

// Who the file at `path` is: a source file as CopyFileExW reads it, through a link, and a file
// of the copy as it stands (`flags` FILE_FLAG_OPEN_REPARSE_POINT). Attributes only are asked
// for, which a holder that shares nothing still allows.
std::optional<file_identity> identity(const std::wstring& path,
                                      DWORD flags = FILE_ATTRIBUTE_NORMAL) {
    const HANDLE file = ::CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, flags, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const bool known = ::GetFileInformationByHandle(file, &information) != 0;
    ::CloseHandle(file);
    if (!known) {
        return std::nullopt;
    }
    return file_identity{{information.dwVolumeSerialNumber,
                          (static_cast<unsigned long long>(information.nFileIndexHigh) << 32) |
                              information.nFileIndexLow},
                         information.nNumberOfLinks};
}

// Who a source file of more names than one is; nothing for a file of one name.
std::optional<file_key> shared_file(const std::wstring& path) {
    const std::optional<file_identity> file = identity(path);
    if (!file || file->links < 2) {
        return std::nullopt;
    }
    return file->key;
}

// The folder of the copy before to link from inside the folder `before`: nothing when there is
// none, or where a link stands (a junction or directory link may lead anywhere, the source too).
std::wstring folder_before(const std::wstring& before, std::wstring_view name) {
    if (before.empty()) {
        return {};
    }
    const std::wstring folder = before + L"\\" + std::wstring(name);
    const DWORD attributes = ::GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return {};
    }
    return folder;
}

// Judges by size, exact write time and kept attributes, without reading contents. The attributes
// must agree because all names of a hard-linked file share one set: a file that became read-only
// needs a copy of its own. When `before` does not exist the first call fails and the file counts
// as changed.
bool unchanged(const WIN32_FIND_DATAW& source, const std::wstring& before) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    return ::GetFileAttributesExW(before.c_str(), GetFileExInfoStandard, &data) != 0 &&
           (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           data.nFileSizeHigh == source.nFileSizeHigh && data.nFileSizeLow == source.nFileSizeLow &&
           ::CompareFileTime(&data.ftLastWriteTime, &source.ftLastWriteTime) == 0 &&
           (data.dwFileAttributes & kept_attributes) == (source.dwFileAttributes & kept_attributes);
}

// Called after a failed copy to tell a source that cannot be opened from trouble on the
// destination's side.
bool readable(const std::wstring& path) {
    const HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    ::CloseHandle(file);
    return true;
}

// Copied files reach the disk one by one; a read-only one is opened for the flush with the
// attribute lifted, as it is our own new file.
bool flush_file(const std::wstring& path, DWORD attributes) {
    const bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
    // Windows refuses write access to a read-only file, and the flush needs that access.
    if (read_only) {
        ::SetFileAttributesW(path.c_str(), attributes & ~DWORD{FILE_ATTRIBUTE_READONLY});
    }
    // With this flag a symbolic link is opened itself, not the file it points to.
    const HANDLE file = open_for_flush(path, FILE_FLAG_OPEN_REPARSE_POINT);
    const bool flushed = file != INVALID_HANDLE_VALUE && ::FlushFileBuffers(file) != 0;
    if (file != INVALID_HANDLE_VALUE) {
        ::CloseHandle(file);
    }
    // Put back whether or not the flush succeeded, so the copy keeps the attribute of its source.
    if (read_only) {
        ::SetFileAttributesW(path.c_str(), attributes);
    }
    return flushed;
}

class linked_walk {
public:
    linked_walk(linked_fill& fill, const taskstore::leave_out_rules& rules, bool skip_caches)
        : fill_(fill), rules_(rules), skip_caches_(skip_caches) {}

    // The source folder `from`, at `relative` from the source's top, into the new folder `to`,
    // linked to the copy before's folder `before` where unchanged; nothing is linked when
    // `before` is empty. False once the copy has failed.
    bool fill(const std::wstring& from, const std::wstring& to, const std::wstring& before,
              const std::string& relative) {
        WIN32_FIND_DATAW entry{};
        const HANDLE find = ::FindFirstFileW((from + L"\\*").c_str(), &entry);
        if (find == INVALID_HANDLE_VALUE) {
            fill_.unreadable.push_back(utf8(from));
            return true;
        }
        bool going = true;
        do {
            const std::wstring_view name = entry.cFileName;
            if (name != L"." && name != L"..") {
                const std::string path = relative.empty() ? utf8(entry.cFileName)
                                                          : relative + "/" + utf8(entry.cFileName);
                if (!left_out(entry, from + L"\\" + entry.cFileName, path)) {
                    going = one(entry, from + L"\\" + entry.cFileName, to + L"\\" + entry.cFileName,
                                before, path);
                }
            }
        } while (going && ::FindNextFileW(find, &entry) != 0);
        ::FindClose(find);
        const HANDLE folder = open_for_flush(to, FILE_FLAG_BACKUP_SEMANTICS);
        if (folder != INVALID_HANDLE_VALUE) {
            ::FlushFileBuffers(folder);
            ::CloseHandle(folder);
        }
        return going;
    }

private:
    // Whether the rules leave out the source's entry `entry` at `source`, counted when they do.
    bool left_out(const WIN32_FIND_DATAW& entry, const std::wstring& source,
                  const std::string& path) {
        const bool folder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (!rules_.leaves_out_entry(path, folder) &&
            !(folder && skip_caches_ &&
              taskstore::holds_cache_tag(std::filesystem::path(source)))) {
            return false;
        }
        ++left_out_;
        left_out_ += folder ? files_under(std::filesystem::path(source)) - 1 : 0;
        return true;
    }

    // Returns false so that a caller can record the failure and end the walk in one statement.
    bool failed(const std::wstring& path, DWORD error, bool flushing = false) {
        fill_.error = fill_failure{utf8(path), error, flushing};
        return false;
    }

    // The entry `entry` of the source, `source`, as `copy`, linked to the file of its name in the
    // copy before's folder `before_folder` when unchanged.
    bool one(const WIN32_FIND_DATAW& entry, const std::wstring& source, const std::wstring& copy,
             const std::wstring& before_folder, const std::string& path) {
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            if (::CreateDirectoryW(copy.c_str(), nullptr) == 0) {
                return failed(copy, ::GetLastError());
            }
            const bool going =
                fill(source, copy, folder_before(before_folder, entry.cFileName), path);
            ::SetFileAttributesW(copy.c_str(), entry.dwFileAttributes & kept_attributes);
            return going;
        }
        // A file at its link limit is copied instead.
        const std::wstring before =
            before_folder.empty() ? std::wstring() : before_folder + L"\\" + entry.cFileName;
        if (!before.empty() && unchanged(entry, before) &&
            ::CreateHardLinkW(copy.c_str(), before.c_str(), nullptr) != 0) {
            // A link planted or swapped into the copy before may lead to a source file.
            const std::optional<file_identity> made = identity(copy, FILE_FLAG_OPEN_REPARSE_POINT);
            const std::optional<file_identity> original = identity(source);
            if (original && original->links > 1) {
                source_files_.insert(original->key);
            }
            if (made && !(original && made->key == original->key)) {
                linked_.push_back({entry, source, copy, made->key});
                ++fill_.counts.linked_files;
                return true;
            }
            ::DeleteFileW(copy.c_str());
        }
        return own_copy(entry, source, copy);
    }

    // The source's file `source` copied as `copy`.
    bool own_copy(const WIN32_FIND_DATAW& entry, const std::wstring& source,
                  const std::wstring& copy) {
        // The source's own hard links stay links among the files this copy holds of its own.
        const std::optional<file_key> names = shared_file(source);
        if (names) {
            source_files_.insert(*names);
            const auto copied = copied_names_.find(*names);
            if (copied != copied_names_.end() &&
                ::CreateHardLinkW(copy.c_str(), copied->second.c_str(), nullptr) != 0) {
                ++fill_.counts.copied_files;
                return true;
            }
        }
        if (::CopyFileExW(source.c_str(), copy.c_str(), nullptr, nullptr, nullptr,
                          COPY_FILE_FAIL_IF_EXISTS) == 0) {
            const DWORD error = ::GetLastError();
            if (!readable(source)) {
                fill_.unreadable.push_back(utf8(source));
                return true;
            }
            return failed(source, error);
        }
        if (!flush_file(copy, ::GetFileAttributesW(copy.c_str()))) {
            return failed(copy, ::GetLastError(), true);
        }
        if (names) {
            copied_names_.emplace(*names, copy);
        }
        ++fill_.counts.copied_files;
        fill_.counts.new_bytes += static_cast<long long>(
            (static_cast<unsigned long long>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow);
        return true;
    }

public:
    long long left_out() const { return left_out_; }

    // Each file linked that proves, once the whole source is seen, to be another of the source's
    // files, copied instead. False once the copy has failed.
    bool unshare() {
        for (const linked_name& linked : linked_) {
            if (!source_files_.contains(linked.key)) {
                continue;
            }
            if (::DeleteFileW(linked.copy.c_str()) == 0) {
                return failed(linked.copy, ::GetLastError());
            }
            --fill_.counts.linked_files;
            if (!own_copy(linked.entry, linked.source, linked.copy)) {
                return false;
            }
        }
        return true;
    }

private:
    /// A file of the copy linked to the copy before's.
    struct linked_name {
        WIN32_FIND_DATAW entry;
        std::wstring source;
        std::wstring copy;
        file_key key;
    };

    linked_fill& fill_;
    const taskstore::leave_out_rules& rules_;
    bool skip_caches_;
    long long left_out_ = 0;
    /// The copy of each source file of more names copied so far.
    std::map<file_key, std::wstring> copied_names_;
    std::set<file_key> source_files_; ///< the source's files of more names than one
    std::vector<linked_name> linked_;
};

// The copy before that `job` links to, when it is still a folder directly in `dest` and the
// staging folder takes links; empty when the copy is made whole.
std::wstring usable_previous(const jobs::copy_job& job, const std::wstring& dest,
                             const std::wstring& staging,
                             const std::filesystem::path& jobs_folder) {
    const std::optional<std::string> previous_name = jobs::link_source_name(job);
    if (!previous_name) {
        return {};
    }
    const std::wstring previous = dest + L"\\" + platform::widen(*previous_name, CP_UTF8);
    const DWORD attributes = ::GetFileAttributesW(previous.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return {};
    }
    if (!takes_links(staging)) {
        note_links_unsupported(jobs_folder, job);
        return {};
    }
    return previous;
}

} // namespace

std::optional<linked_fill> fill_linked(const jobs::copy_job& job, const std::wstring& dest,
                                       const std::wstring& staging,
                                       const std::filesystem::path& jobs_folder) {
    const std::wstring previous = usable_previous(job, dest, staging, jobs_folder);
    const bool selects = selects_entries(job);
    if (previous.empty() && !selects) {
        return std::nullopt;
    }
    std::wstring source = platform::widen(job.source, CP_UTF8);
    while (!source.empty() && source.back() == L'\\') {
        source.pop_back(); // a drive's root: "D:" joined with "\\name"
    }
    linked_fill made;
    made.linked = !previous.empty();
    const DWORD source_attributes = ::GetFileAttributesW((source + L"\\").c_str());
    if (source_attributes == INVALID_FILE_ATTRIBUTES ||
        (source_attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        made.error = fill_failure{job.source, ::GetLastError()};
        return made;
    }
    // The rules were read whole before the staging was filled.
    const taskstore::leave_out_rules rules =
        taskstore::leave_out_rules::read(job.leave_out, platform::platform_profile::windows);
    linked_walk walk(made, rules, job.skip_caches);
    if (walk.fill(source, staging, previous, std::string())) {
        walk.unshare();
    }
    if (selects) {
        made.left_out_files = walk.left_out();
    }
    if (!made.error && !made.unreadable.empty() && made.unreadable.front() == utf8(source)) {
        made.error = fill_failure{job.source, ERROR_ACCESS_DENIED};
    }
    return made;
}

} // namespace telmaris::runner
