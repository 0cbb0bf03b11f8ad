/*
 * Decides whether a running command has hung by comparing readings over time. The constructor
 * takes the first readings of I/O and staging size; each later call to `hung` notes output at
 * once, and at intervals looks for a change in the readings, the cheap one first. Whatever shows
 * work moves the time of the last sign forward, and the verdict is the age of that sign.
 */
#include "runner/command_watch_win.h"

#include "platform/long_path_win.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace telmaris::runner {
namespace {

// A sum that changes when anything is added, grows or goes: each entry and each byte counts.
void add_tree(const std::wstring& folder, std::uint64_t& sum) {
    WIN32_FIND_DATAW entry{};
    const HANDLE find = ::FindFirstFileW((folder + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE) {
        return;
    }
    do {
        const std::wstring_view name = entry.cFileName;
        if (name == L"." || name == L"..") {
            continue;
        }
        // The 1 makes an empty file count: a new file of 0 bytes adds 1, one of 5 bytes adds 6.
        sum += 1 + (std::uint64_t{entry.nFileSizeHigh} << 32) + entry.nFileSizeLow;
        // Junctions and folder links are counted but not entered, as they can lead out of the
        // folder or back into it.
        if ((entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
            (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
            add_tree(folder + L"\\" + entry.cFileName, sum);
        }
    } while (::FindNextFileW(find, &entry) != 0);
    ::FindClose(find);
}

} // namespace

std::chrono::seconds hang_limit() {
    const char* set = std::getenv("TELMARIS_HANG_SECONDS");
    if (set != nullptr) {
        char* end = nullptr;
        const long seconds = std::strtol(set, &end, 10);
        // The whole text must be a positive number: `90` gives 90 seconds, while `90s`, `0` and an
        // empty value fall back to ten minutes.
        if (end != set && *end == '\0' && seconds > 0) {
            return std::chrono::seconds(seconds);
        }
    }
    return std::chrono::minutes(10);
}

// A limit of 60 s is checked every 15 s, one of ten minutes every 30 s. The first readings use the
// process and the staging path, so those members must stay declared before the counters.
command_watch::command_watch(HANDLE process, std::wstring staging, std::chrono::seconds limit)
    : process_(process), staging_(platform::extended_length(staging)), limit_(limit),
      // Walking a big staging folder costs: looked at a few times within the limit, at most
      // every 30 s.
      check_every_(std::min<clock::duration>(limit / 4, std::chrono::seconds(30))),
      last_sign_(clock::now()), last_check_(last_sign_), io_(io_done()), staged_(staged()) {}

bool command_watch::hung(bool printed) {
    const clock::time_point now = clock::now();
    if (printed) {
        last_sign_ = now;
    }
    // Output has been noted by now, so returning early loses no sign; the other signs wait for the
    // next check.
    if (now - last_check_ < check_every_) {
        return false;
    }
    last_check_ = now;
    // The walk only when nothing cheaper showed the command at work.
    const std::uint64_t io = io_done();
    if (io != io_) {
        io_ = io;
        last_sign_ = now;
    } else if (now - last_sign_ >= check_every_) {
        // Compared with the last walk, which may lie several checks back: any change since then
        // counts as a sign now.
        const std::uint64_t held = staged();
        if (held != staged_) {
            staged_ = held;
            last_sign_ = now;
        }
    }
    return now - last_sign_ >= limit_;
}

std::uint64_t command_watch::io_done() const {
    IO_COUNTERS counters{};
    // A failed query reads as 0, so repeated failures look like no change and not like work.
    if (::GetProcessIoCounters(process_, &counters) == 0) {
        return 0;
    }
    return counters.ReadTransferCount + counters.WriteTransferCount + counters.OtherTransferCount +
           counters.ReadOperationCount + counters.WriteOperationCount;
}

std::uint64_t command_watch::staged() const {
    std::uint64_t sum = 0;
    add_tree(staging_, sum);
    return sum;
}

} // namespace telmaris::runner
