// Config's save driven many times with random edits while the real Monitor runs on the same
// program folder under a sped-up clock; afterwards the disk must show that neither program
// undid the other's work. Usage: stress_driver <program folder> <work folder> <libfaketime>
// <faketime spec> <saves> <seed>
#include "taskstore/calendar_date.h"
#include "taskstore/task_files.h"
#include "taskstore/task_lock.h"
#include "tests/coordination/stress/disk_watch.h"
#include "tests/coordination/stress/editor_driver.h"

#include <QApplication>
#include <QProcess>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <random>
#include <thread>

namespace stress = telmaris::test::stress;
using telmaris::taskstore::calendar_date;

namespace {

constexpr int files_per_source = 3;
constexpr int most_items = 8;
// Monitor's clock starts on this day; a date before it is always in the past.
constexpr calendar_date first_day{2021, 4, 8};

struct run_settings {
    std::filesystem::path program_folder;
    std::filesystem::path work;
    QString clock_library;
    QString clock_spec;
    int saves = 0;
    unsigned seed = 0;
};

// Each source is added at most once, so every copy's name tells whose it is.
std::filesystem::path make_source(const std::filesystem::path& work, int number) {
    char name[16];
    std::snprintf(name, sizeof name, "src_%03d", number);
    const std::filesystem::path source = work / "sources" / name;
    std::filesystem::create_directories(source);
    std::ofstream(source / "marker.txt") << name << '\n';
    for (int f = 1; f <= files_per_source; ++f) {
        std::ofstream(source / ("file" + std::to_string(f) + ".txt")) << name << ' ' << f << '\n';
    }
    return source;
}

class stress_run {
public:
    explicit stress_run(run_settings settings)
        : settings_(std::move(settings)), destination_(settings_.work / "dest"),
          editor_(settings_.program_folder), watch_(settings_.program_folder, destination_),
          random_(settings_.seed) {
        std::filesystem::create_directories(destination_);
    }

    int run() {
        editor_.open_fresh_window();
        add();
        add();
        save({});
        if (!start_monitor()) {
            return 2;
        }
        for (int n = 0; n < settings_.saves; ++n) {
            one_edit_and_save();
            std::this_thread::sleep_for(std::chrono::milliseconds(pick(0, 300)));
        }
        stop_monitor();
        watch_.finish(task_);
        watch_.print_figures();
        return watch_.violations().empty() && !monitor_ended_early_ ? 0 : 1;
    }

private:
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    void add() {
        const std::filesystem::path source = make_source(settings_.work, ++sources_made_);
        char time[6];
        std::snprintf(time, sizeof time, "%02d:%02d", pick(0, 23), pick(0, 59));
        const calendar_date past = telmaris::taskstore::add_days(first_day, -pick(1, 5));
        const int keep = pick(1, 3);
        const bool task_emptied = task_.empty() && sources_made_ > 1;
        editor_.add_folder(source.string(), destination_.string(),
                           telmaris::taskstore::date_text(past), time, keep);
        task_.push_back({source.string(), keep, keep, !task_emptied});
        set_dates_.insert(source.string());
    }

    void one_edit_and_save() {
        watch_.before_edit(task_);
        // A fresh window now and then; otherwise the open one goes on with its older table.
        if (!editor_.window_open() || pick(1, 4) == 1) {
            editor_.open_fresh_window();
        }
        const int count = static_cast<int>(task_.size());
        const int edit = pick(1, 10);
        const int index = count > 0 ? pick(1, count) : 0;
        std::vector<std::string> deleted;
        if (count == 0 || (edit <= 3 && count < most_items)) {
            add();
        } else if (edit <= 5) {
            editor_.delete_item(index);
            deleted.push_back(task_[static_cast<std::size_t>(index - 1)].source);
            task_.erase(task_.begin() + index - 1);
        } else if (edit <= 7) {
            const int keep = pick(1, 3);
            editor_.set_keep(index, keep);
            stress::expected_item& item = task_[static_cast<std::size_t>(index - 1)];
            item.keep = keep;
            item.least_keep = std::min(item.least_keep, keep);
        } else if (edit <= 8) {
            move_run_date_on(index);
        }
        save(deleted);
    }

    // A later date than the files hold now, typed into a window that may show an older one.
    void move_run_date_on(int index) {
        const std::string& source = task_[static_cast<std::size_t>(index - 1)].source;
        telmaris::taskstore::task_table on_disk;
        {
            const auto lock = telmaris::taskstore::lock_task_files(settings_.program_folder);
            try {
                telmaris::taskstore::load_task(settings_.program_folder, on_disk);
            } catch (const std::exception&) {
                return; // the watch reports a task that does not load
            }
        }
        for (int k = 1; k <= on_disk.kolvo; ++k) {
            if (on_disk.item(k).source != source) {
                continue;
            }
            const auto now = telmaris::taskstore::parse_date_text(on_disk.item(k).run_date);
            const calendar_date later =
                telmaris::taskstore::add_days(now.value_or(first_day), pick(1, 3));
            editor_.set_run_date(index, telmaris::taskstore::date_text(later));
            set_dates_.insert(source);
        }
    }

    void save(const std::vector<std::string>& deleted) {
        editor_.save();
        for (const QString& message : editor_.take_messages()) {
            std::cout << "Config said: " << message.toStdString() << '\n';
        }
        watch_.after_save(task_, set_dates_, deleted);
        set_dates_.clear();
    }

    bool start_monitor() {
        const QString monitor =
            QString::fromStdString((settings_.program_folder / "Monitor").string());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // Preloaded directly rather than through the faketime wrapper, so that the process
        // started is Monitor itself and can be stopped.
        environment.insert(QStringLiteral("LD_PRELOAD"), settings_.clock_library);
        environment.insert(QStringLiteral("FAKETIME"), settings_.clock_spec);
        monitor_.setProcessEnvironment(environment);
        monitor_.setProcessChannelMode(QProcess::ForwardedChannels);
        monitor_.start(monitor, {});
        if (!monitor_.waitForStarted()) {
            std::cout << "Monitor did not start: " << monitor_.errorString().toStdString() << '\n';
            return false;
        }
        return true;
    }

    // Killed while this program holds the lock, so Monitor is never cut off in the middle of a
    // write; the copies it started are then given time to end.
    void stop_monitor() {
        {
            const auto lock = telmaris::taskstore::lock_task_files(settings_.program_folder);
            if (monitor_.state() != QProcess::Running) {
                std::cout << "VIOLATION: Monitor ended before it was stopped\n";
                monitor_ended_early_ = true;
            }
            monitor_.kill();
            monitor_.waitForFinished();
        }
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }

    run_settings settings_;
    std::filesystem::path destination_;
    stress::editor_driver editor_;
    stress::disk_watch watch_;
    std::mt19937 random_;
    QProcess monitor_;
    bool monitor_ended_early_ = false;
    int sources_made_ = 0;
    std::vector<stress::expected_item> task_;
    std::set<std::string> set_dates_;
};

} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 7) {
        std::cerr << "usage: stress_driver <program folder> <work folder> <libfaketime> "
                     "<faketime spec> <saves> <seed>\n";
        return 2;
    }
    run_settings settings{argv[1],
                          argv[2],
                          QString::fromLocal8Bit(argv[3]),
                          QString::fromLocal8Bit(argv[4]),
                          std::atoi(argv[5]),
                          static_cast<unsigned>(std::strtoul(argv[6], nullptr, 10))};
    std::cout << "seed " << settings.seed << ", Monitor's clock " << argv[4] << '\n';
    return stress_run(std::move(settings)).run();
}
