// A large old copy rotated out through the built Monitor: set aside at once, deleted by a job
// runner in the background, and finished by the next start when that runner is stopped.
#include "jobs/job_files.h"
#include "tests/e2e/monitor_program.h"
#include "tests/support/eventually.h"

#include <csignal>
#include <gtest/gtest.h>
#include <optional>

namespace telmaris {
namespace {

namespace fs = std::filesystem;
using test::eventually;
using test::names_in;
using test::write_file;

class background_deletion : public test::monitor_program {
protected:
    // 30,000 files: long enough to delete that its runner can be caught at work.
    void make_large_old_copy() {
        for (int d = 0; d < 300; ++d) {
            const fs::path sub = old_copy / ("d" + std::to_string(d));
            fs::create_directories(sub);
            for (int f = 0; f < 100; ++f) {
                write_file(sub / ("f" + std::to_string(f)), "");
            }
        }
    }

    // The runner deleting in this program folder: the description it holds, opened under the
    // name it was written under, is a deletion's.
    // The runner is started with the jobs folder and its job's id as its arguments.
    std::optional<pid_t> deleting_runner() const {
        const std::vector<fs::path> deletions =
            jobs::job_files(jobs::jobs_folder_of(program.path()), ".deletion");
        if (deletions.size() != 1) {
            return std::nullopt;
        }
        const std::string id = jobs::job_id_of(deletions.front());
        std::error_code error;
        for (const auto& entry : fs::directory_iterator("/proc", error)) {
            const std::string name = entry.path().filename().string();
            if (name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            std::error_code unreadable;
            const fs::path exe = fs::read_symlink(entry.path() / "exe", unreadable);
            const std::string arguments = test::file_text(entry.path() / "cmdline");
            if (exe == job_runner() && arguments.ends_with(std::string(1, '\0') + id + '\0')) {
                return static_cast<pid_t>(std::stoi(name));
            }
        }
        return std::nullopt;
    }

    static bool has_ended(pid_t pid) {
        const std::string stat = test::file_text("/proc/" + std::to_string(pid) + "/stat");
        const auto state = stat.rfind(") ");
        return stat.empty() || (state != std::string::npos && stat[state + 2] == 'Z');
    }

    std::vector<std::string> deleting_leftovers() const {
        std::vector<std::string> left;
        for (const std::string& name : names_in(disk / "dest")) {
            if (name.starts_with(".telmaris-deleting-")) {
                left.push_back(name);
            }
        }
        return left;
    }

    const fs::path old_copy = disk / "dest" / "src_01.01.2020";
};

TEST_F(background_deletion, a_stopped_deletion_is_finished_by_the_next_start) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        SCOPED_TRACE(signal == SIGTERM ? "SIGTERM" : "SIGKILL");
        fs::create_directories(disk / "src");
        write_file(disk / "src" / "a.txt", "a");
        make_large_old_copy();
        taskstore::task_item item = folder_item(disk / "src", disk / "dest");
        item.made1 = 1;
        save({item});
        ASSERT_TRUE(
            taskstore::write_ledger(program.path(), {{1, 1, platform::path_text(old_copy)}}));

        ASSERT_EQ(run_once(), 0);
        EXPECT_FALSE(fs::exists(old_copy)) << "the old copy is still under its name";
        std::optional<pid_t> runner;
        ASSERT_TRUE(eventually([&] { return (runner = deleting_runner()).has_value(); }))
            << "no runner was found deleting the old copy; left: " << deleting_leftovers().size();
        ::kill(*runner, signal);
        ASSERT_TRUE(eventually([&] { return has_ended(*runner); }));
        ASSERT_EQ(deleting_leftovers().size(), 1U) << "the deletion ended before it was stopped";

        ASSERT_EQ(run_once(), 0);
        EXPECT_TRUE(eventually([&] {
            return deleting_leftovers().empty() &&
                   jobs::job_files(jobs::jobs_folder_of(program.path()), ".deletion").empty();
        })) << "the stopped deletion was not finished";
        EXPECT_EQ(names_in(disk / "dest"), std::vector<std::string>{"src_" + today});
        EXPECT_EQ(taskstore::read_ledger(program.path()),
                  (taskstore::copy_ledger{
                      {1, 1, platform::path_text(disk / "dest" / ("src_" + today))}}));
        fs::remove_all(disk / "dest" / ("src_" + today));
    }
}

} // namespace
} // namespace telmaris
