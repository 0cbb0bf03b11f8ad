// The job runner: started detached by the job starter with the job's description handle
// inherited (its value the last argument), it makes the copy and writes the job's outcome
// beside the description, or, when the description is a deletion's, deletes the old copy set
// aside.
#include "platform/job_files.h"
#include "runner/record_outcome.h"
#include "runner/run_copy.h"
#include "runner/run_deletion.h"

#include <cstdint>
#include <ctime>
#include <string>
// windows.h first: shellapi.h needs its definitions.
#include <shellapi.h>
#include <windows.h>

using namespace telmaris;

namespace {

std::string read_description(HANDLE file) {
    std::string text;
    char buffer[4096];
    DWORD n = 0;
    ::SetFilePointer(file, 0, nullptr, FILE_BEGIN);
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
    const auto description = reinterpret_cast<HANDLE>(std::wcstoull(argv[3], nullptr, 10));
    // The commands it starts must not hold the description: it is this runner's alone.
    ::SetHandleInformation(description, HANDLE_FLAG_INHERIT, 0);
    const auto started = static_cast<std::int64_t>(std::time(nullptr));
    const std::string text = read_description(description);
    // Started to delete an old copy set aside: no copy, no outcome.
    if (const std::optional<platform::deletion_job> deletion = platform::parse_deletion(text)) {
        const int status = deletion->id == id ? runner::run_deletion(jobs, *deletion) : 2;
        ::CloseHandle(description);
        ::LocalFree(argv);
        return status;
    }
    const std::optional<platform::copy_job> job = platform::parse_description(text);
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
