// Times the engine over 30 due items, each copied to two destinations, with a fake job starter:
// the tick (the due tests, the run-date advances, 60 jobs started, settings.ini written once
// for the tick), then, once the fake has written every job's outcome as its runner would (not
// timed), the credit of those 60 outcomes (one ledger rewrite, the rotations, settings.ini).
// Prints the median and worst of each and of their sum, a minute's work.
// Usage: monitor_tick_bench [ticks] [ledger records] [files being deleted] [runner]
// [destinations]: with
// records, the ledger starts with that many old copies spread over the items' destinations, and
// each credit rotates 60 of them out as it records 60, so that the ledger keeps its length. With
// files, an old copy of that many files is first handed to the real job runner to delete, and the
// ticks are timed while it works on the same disk. With "runner", the tick starts the real job
// runner for each copy, as Monitor does, and each source is an empty folder that it copies; the
// credit waits (untimed) for the 60 outcomes the runners write, and the minute from the tick to
// the last copy credited is timed whole as well. With destinations 1, each item has one: 30 copies.
#include "jobs/deletion_job.h"
#include "jobs/job_files.h"
#include "jobs/job_starter.h"
#include "monitor/engine.h"
#include "platform/job_description.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/task_files.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_job_starter.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <time.h>
#include <vector>

namespace {

double cpu_time_ms() {
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

struct timing {
    double wall = 0;
    double cpu = 0;
};

template <class Work> timing timed(Work work) {
    const auto start = std::chrono::steady_clock::now();
    const double cpu_start = cpu_time_ms();
    work();
    const double cpu = cpu_time_ms() - cpu_start;
    return {
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count(),
        cpu};
}

class timings {
public:
    void add(timing t) {
        wall_.push_back(t.wall);
        cpu_.push_back(t.cpu);
    }
    void print(const char* what) {
        std::sort(wall_.begin(), wall_.end());
        std::sort(cpu_.begin(), cpu_.end());
        std::printf("%s: median %.2f ms (CPU %.2f ms), worst %.2f ms (CPU %.2f ms)\n", what,
                    wall_[wall_.size() / 2], cpu_[cpu_.size() / 2], wall_.back(), cpu_.back());
    }

private:
    std::vector<double> wall_;
    std::vector<double> cpu_;
};

// A folder of `files` empty files in folders of 100, as a copy of many small files is.
void make_old_copy(const std::filesystem::path& root, int files) {
    for (int f = 0; f < files; ++f) {
        const std::filesystem::path folder = root / ("d" + std::to_string(f / 100));
        if (f % 100 == 0) {
            std::filesystem::create_directories(folder);
        }
        std::ofstream(folder / ("f" + std::to_string(f % 100)));
    }
}

} // namespace

int main(int argc, char* argv[]) {
    using namespace telmaris;
    const int ticks = argc > 1 ? std::atoi(argv[1]) : 100;
    const int records = argc > 2 ? std::atoi(argv[2]) : 0;
    const int deleted_files = argc > 3 ? std::atoi(argv[3]) : 0;
    const bool real_runner = argc > 4 && std::string(argv[4]) == "runner";
    const bool two_destinations = argc <= 5 || std::atoi(argv[5]) != 1;
    const test::temp_folder folder;
    std::filesystem::create_directories(folder / "b1");
    std::filesystem::create_directories(folder / "b2");

    taskstore::task_table table;
    table.mode = 2;
    table.kolvo = taskstore::max_items;
    for (int j = 1; j <= table.kolvo; ++j) {
        taskstore::task_item& item = table.item(j);
        item.source = (folder / ("source" + std::to_string(j))).string();
        std::filesystem::create_directories(item.source);
        item.kind = 2;
        item.dest1 = (folder / "b1").string();
        item.add_date1 = 1;
        if (two_destinations) {
            item.dest2 = (folder / "b2").string();
            item.add_date2 = 1;
        }
        item.keep1 = 3;
        item.keep2 = 3;
        item.frequency = 1;
        item.run_date = "08.04.2021";
        item.run_time = "10:30";
        if (records > 0) {
            item.made1 = 3;
            item.made2 = two_destinations ? 3 : 0;
        }
    }
    taskstore::copy_ledger ledger;
    for (int n = 0; n < records; ++n) {
        const int item = n % taskstore::max_items + 1;
        const int destination = two_destinations ? n / taskstore::max_items % 2 + 1 : 1;
        ledger.push_back(
            {item, destination,
             (folder / ("b" + std::to_string(destination)) / ("old-" + std::to_string(n)))
                 .string()});
    }
    if (records > 0 && !taskstore::write_ledger(folder.path(), ledger)) {
        std::fprintf(stderr, "cannot write the ledger\n");
        return 1;
    }
    if (!taskstore::save_task_files(folder.path(), table).ok()) {
        std::fprintf(stderr, "cannot write the task files\n");
        return 1;
    }

    test::fake_clock clock({2021, 4, 8}, "10:30:00");
    test::fake_job_starter fake(folder.path());
    jobs::system_job_starter system(folder.path(), JOB_RUNNER_BINARY);
    jobs::job_starter& starter = real_runner ? static_cast<jobs::job_starter&>(system)
                                             : static_cast<jobs::job_starter&>(fake);
    monitor::engine runner(folder.path(), clock, starter, platform::platform_profile::posix);
    runner.load();

    std::filesystem::path deletion;
    if (deleted_files > 0) {
        make_old_copy(folder / "b1" / "old", deleted_files);
        const std::optional<jobs::deletion_job> aside =
            jobs::set_aside_for_deletion((folder / "b1").string(), "old");
        jobs::system_job_starter deleter(folder.path(), JOB_RUNNER_BINARY);
        if (!aside) {
            std::fprintf(stderr, "the old copy cannot be set aside\n");
            return 1;
        }
        deleter.start_deletion(*aside);
        deletion = jobs::deletion_path(deleter.jobs_folder(), aside->id);
    }
    std::vector<double> ms_while_deleting;

    // Every tick is on the next day, so that each item is due and its dated copy is new; from
    // the fourth credit on, every destination also rotates out its oldest copy.
    fake.next_state = jobs::job_state::running;
    const std::size_t copies = (two_destinations ? 2 : 1) * taskstore::max_items;
    timings tick_ms;
    timings credit_ms;
    timings minute_ms;
    timings credited_ms;
    for (int t = 0; t < ticks; ++t) {
        clock.set(taskstore::add_days({2021, 4, 8}, t), "10:30:00");
        const auto minute_start = std::chrono::steady_clock::now();
        const timing tick = timed([&] {
            const monitor::tick_result result = runner.tick();
            if (result.items_run != taskstore::max_items) {
                std::fprintf(stderr, "tick %d ran %d items\n", t, result.items_run);
                std::exit(1);
            }
        });
        for (std::size_t j = 0; j < fake.jobs.size(); ++j) {
            fake.finish(j, jobs::job_state::succeeded);
        }
        fake.jobs.clear();
        // Real jobs end at their own pace, some within the tick's own look at the jobs: each
        // look that finds outcomes is timed, as Monitor makes one whenever outcomes appear.
        std::vector<monitor::ended_copy> ended = runner.take_ended_copies();
        timing credit;
        while (ended.size() < copies) {
            if (jobs::job_files(starter.jobs_folder(), jobs::outcome_extension).empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                continue;
            }
            const timing look = timed([&] { runner.poll_jobs(); });
            credit.wall += look.wall;
            credit.cpu += look.cpu;
            for (monitor::ended_copy& copy : runner.take_ended_copies()) {
                ended.push_back(std::move(copy));
            }
        }
        if (ended.size() != copies ||
            std::any_of(ended.begin(), ended.end(), [](const monitor::ended_copy& copy) {
                return copy.state != jobs::job_state::succeeded;
            })) {
            std::fprintf(stderr, "tick %d: not every copy was made and credited\n", t);
            for (const monitor::ended_copy& copy : ended) {
                if (copy.state != jobs::job_state::succeeded) {
                    std::fprintf(stderr, "item %d: %s\n", copy.item, copy.reason.english.c_str());
                }
            }
            return 1;
        }
        credited_ms.add({std::chrono::duration<double, std::milli>(
                             std::chrono::steady_clock::now() - minute_start)
                             .count(),
                         0});
        tick_ms.add(tick);
        credit_ms.add(credit);
        minute_ms.add({tick.wall + credit.wall, tick.cpu + credit.cpu});
        if (!deletion.empty() && platform::description_is_held(deletion)) {
            ms_while_deleting.push_back(tick.wall + credit.wall);
        }
    }
    std::printf("ticks: %d, 30 due items, %d destinations each, ledger of %d records, jobs %s\n",
                ticks, two_destinations ? 2 : 1, records,
                real_runner ? "run by the job runner" : "faked");
    if (deleted_files > 0 && !ms_while_deleting.empty()) {
        std::sort(ms_while_deleting.begin(), ms_while_deleting.end());
        std::printf(
            "%zu minutes ran while an old copy of %d files was being deleted: median %.2f ms, "
            "worst %.2f ms\n",
            ms_while_deleting.size(), deleted_files,
            ms_while_deleting[ms_while_deleting.size() / 2], ms_while_deleting.back());
    }
    tick_ms.print(copies == 60 ? "tick (60 jobs started)" : "tick (30 jobs started)");
    credit_ms.print(copies == 60 ? "credit (60 outcomes)" : "credit (30 outcomes)");
    minute_ms.print("tick and credit");
    credited_ms.print("from the tick to the last copy credited");
    return 0;
}
