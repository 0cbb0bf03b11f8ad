// The job runner: started detached by the job starter with the jobs folder, the job's
// description and an inherited event (its value the last argument), it opens and so holds the
// description, signals the event, then makes the copy and writes the job's outcome beside the
// description, or, when the description is a deletion's, deletes the old copy set aside.
#include "jobs/job_files.h"
#include "runner/run_job.h"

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

} // namespace

int main() {
    int argc = 0;
    wchar_t** argv = ::CommandLineToArgvW(::GetCommandLineW(), &argc);
    if (argv == nullptr || argc != 4) {
        return 2;
    }
    const std::filesystem::path jobs = argv[1];
    const std::filesystem::path description_file = argv[2];
    const std::string id = jobs::job_id_of(description_file);
    const auto claimed = reinterpret_cast<HANDLE>(std::wcstoull(argv[3], nullptr, 10));
    // Held from here to the end: the job is this runner's. The starter waits for the event; a
    // Monitor settling the job as abandoned holds the description so that it cannot be opened.
    const HANDLE description =
        ::CreateFileW(description_file.c_str(), GENERIC_READ,
                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (description == INVALID_HANDLE_VALUE) {
        return 2;
    }
    ::SetEvent(claimed);
    ::CloseHandle(claimed);
    const auto started = static_cast<std::int64_t>(std::time(nullptr));
    const int status = runner::run_job(jobs, id, read_description(description), started);
    ::CloseHandle(description);
    ::LocalFree(argv);
    return status;
}
