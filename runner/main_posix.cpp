// The job runner: started detached by the job starter with the job's description held open at
// descriptor 3, it makes the copy and writes the job's outcome beside the description, or, when
// the description is a deletion's, deletes the old copy set aside.
#include "runner/run_job.h"

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <unistd.h>

using namespace telmaris;

namespace {

constexpr int description_fd = 3;

std::string read_description() {
    std::string text;
    char buffer[4096];
    off_t offset = 0;
    for (;;) {
        const ssize_t n = ::pread(description_fd, buffer, sizeof buffer, offset);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return text;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        offset += n;
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const std::filesystem::path jobs = argv[1];
    const std::string id = argv[2];
    // The commands it starts must not hold the description: it is this runner's alone.
    ::fcntl(description_fd, F_SETFD, FD_CLOEXEC);
    const auto started = static_cast<std::int64_t>(std::time(nullptr));
    return runner::run_job(jobs, id, read_description(), started);
}
