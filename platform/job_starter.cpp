/*
 * Derives the jobs folder from the program folder and settles two requests without starting a
 * runner here: a refused copy gets a not-started outcome in that folder, and a deletion goes
 * straight to delete_set_aside.
 */
#include "platform/job_files.h"
#include "platform/process.h"

#include <system_error>
#include <utility>

namespace telmaris::platform {

job_starter::job_starter(std::filesystem::path program_folder)
    : jobs_folder_(jobs_folder_of(program_folder)) {}

void job_starter::refuse(const copy_job& copy, std::string_view reason) const {
    std::error_code error;
    // A folder that is already there is no error; should making it fail, write_outcome is still
    // called.
    std::filesystem::create_directories(jobs_folder_, error);
    write_outcome(jobs_folder_, not_started(copy, reason));
}

void job_starter::start_deletion(const deletion_job& deletion) {
    delete_set_aside(deletion);
}

system_job_starter::system_job_starter(std::filesystem::path program_folder)
    : system_job_starter(std::move(program_folder), job_runner_path()) {}

system_job_starter::system_job_starter(std::filesystem::path program_folder,
                                       std::filesystem::path runner)
    : job_starter(std::move(program_folder)), runner_(std::move(runner)) {}

} // namespace telmaris::platform
