// The job runner: started detached by the job starter with an event inherited (its value the
// last argument), it opens and so holds the job's description, signals the event, makes the copy
// and writes the job's outcome beside the description.
#include "platform/job_files.h"
#include "runner/record_outcome.h"
#include "runner/run_copy.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <windows.h>

// After windows.h, whose definitions it needs.
#include <shellapi.h>

using namespace telmaris;

namespace {

std::string read_description(HANDLE file) {
    std::string text;
    char buffer[4096];
    DWORD n = 0;
    while (::ReadFile(file, buffer, sizeof buffer, &n, nullptr) != 0 && n > 0) {
        text.append(buffer, n);
    }
    return text;
}

std::string utf8(const wchar_t* wide) {
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide, -1, text.data(), size, nullptr, nullptr);
    return text;
}

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 4) {
        return 2;
    }
    const std::filesystem::path jobs = argv[1];
    const std::string id = utf8(argv[2]);
    const auto claimed = reinterpret_cast<HANDLE>(std::wcstoull(argv[3], nullptr, 10));
    // Held from here to the end: the job is this runner's. The starter waits for the event.
    const HANDLE description =
        ::CreateFileW(platform::description_path(jobs, id).c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (description == INVALID_HANDLE_VALUE) {
        return 2;
    }
    ::SetEvent(claimed);
    ::CloseHandle(claimed);
    const auto started = static_cast<std::int64_t>(std::time(nullptr));
    const std::optional<platform::copy_job> job =
        platform::parse_description(read_description(description));
    platform::job_outcome outcome;
    if (job && job->id == id) {
        outcome = runner::run_copy(*job);
    } else {
        outcome.job.id = id;
        outcome.state = platform::job_state::not_started;
        outcome.reason = "the job description cannot be read";
    }
    outcome.started = started;
    outcome.ended = static_cast<std::int64_t>(std::time(nullptr));
    const bool written = runner::record_outcome(jobs, outcome);
    if (written) {
        ::DeleteFileW(platform::description_path(jobs, id).c_str());
    }
    ::CloseHandle(description);
    ::LocalFree(argv);
    return written ? 0 : 1;
}
