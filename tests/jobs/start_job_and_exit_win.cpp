// Starts the copy of the file SOURCE into DEST as one job that first waits for the file GO, then
// runs the program's own xcopy line, and exits at once, as Config may right after a run-now. Its
// files go to PROGRAM's jobs folder.
#include "jobs/job_files.h"
#include "jobs/job_starter.h"
#include "platform/file_ops.h"
#include "taskstore/copy_commands.h"

#include <string>
#include <windows.h>

using namespace telmaris;

int main() {
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words == nullptr || count != 5) {
        return 2;
    }
    taskstore::task_item item;
    item.kind = 1;
    item.source = platform::path_text(words[2]);
    item.dest1 = platform::path_text(words[3]);
    auto job = taskstore::build_copy_commands(
        item, 1, "rar", {2021, 4, 8}, platform::platform_profile::windows, jobs::new_job_id());
    const std::string wait =
        '"' + platform::path_text(platform::program_folder() / L"wait_for_file.exe") + "\" \"" +
        platform::path_text(words[1]) + '"';
    job->commands.insert(job->commands.begin(), {{wait}, jobs::window_style::hidden});
    jobs::system_job_starter starter(words[4]);
    starter.start(*job);
    // Its runner still at work, so the job outlives this program.
    return std::filesystem::exists(jobs::outcome_path(starter.jobs_folder(), job->id)) ? 1 : 0;
}
