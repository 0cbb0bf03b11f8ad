#pragma once

#include "config/form1.h"
#include "taskstore/run_journal.h"
#include "taskstore/task_files.h"
#include "taskstore/task_table.h"
#include "tests/support/fake_clock.h"
#include "tests/support/fake_dialogs.h"
#include "tests/support/fake_job_starter.h"
#include "tests/support/files.h"
#include "tests/support/task_items.h"
#include "tests/support/temp_folder.h"
#include "tests/support/window_controls.h"

#include <QByteArray>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace telmaris::test {

/// A Config window over its own temporary program folder, started on 08.04.2021 at 9:05.
class form1_harness {
public:
    // Declared ahead of the starter, whose initializer reads its path.
    temp_folder folder;
    /// Stands for the user's configuration folder, whose autostart folder the window writes.
    temp_folder config_home;
    fake_clock clock{{2021, 4, 8}, "9:05:07"};
    fake_dialogs dialogs;
    fake_job_starter starter{folder.path()};
    // Declared last so that it is destroyed first, while the clock, dialogs and starter handed to
    // it still exist.
    std::unique_ptr<config::Form1> window;

    void start(platform::platform_profile profile = platform::platform_profile::windows) {
        window = std::make_unique<config::Form1>(
            config::form1_services{folder.path(), clock, dialogs, starter, profile,
                                   login_start_folder(), start_menu_folder()});
        window->start_up();
    }

    /// Starts as on a first start and adds one folder, as a new user does before editing.
    void start_with_a_new_item(
        platform::platform_profile profile = platform::platform_profile::windows) {
        start(profile);
        // The answer is queued before the click that asks for a folder.
        dialogs.folders.append(QStringLiteral("C:\\Docs"));
        click("add_folder");
    }

    template <typename Control> Control* control(const QByteArray& name) const {
        return test::control<Control>(*window, name.constData());
    }

    void click(const char* button) const { test::click(*window, button); }

    std::filesystem::path login_start_folder() const { return config_home / "autostart"; }
    /// Stands for the menu of programs' folder of entries.
    std::filesystem::path start_menu_folder() const { return config_home / "applications"; }

    const taskstore::task_table& table() const { return window->table(); }

    void write_task(const std::vector<taskstore::task_item>& items, std::int16_t mode = 1,
                    std::int16_t invisible = 0) const {
        taskstore::task_table table;
        for (std::size_t k = 0; k < items.size(); ++k) {
            // Slots count from 0, and at() throws when there are more items than slots.
            table.slots.at(k) = items[k];
        }
        table.kolvo = static_cast<std::int16_t>(items.size());
        table.mode = mode;
        table.invisible = invisible;
        if (!taskstore::save_task_files(folder.path(), table).ok()) {
            // Thrown so that a test cannot go on with files that were not written.
            throw std::runtime_error("cannot write the task files");
        }
    }

    void write_file(const char* name, const std::string& text) const {
        test::write_file(folder / name, text);
    }

    /// Appends `entry` to the journal, as Monitor or a runner does.
    bool append_journal(const taskstore::journal_entry& entry) const {
        return taskstore::run_journal(folder.path(), clock).write(entry);
    }

    bool has_file(const char* name) const { return std::filesystem::exists(folder / name); }

    // Reads the files afresh, so it shows what was saved rather than what the window holds. The
    // messages of the load are dropped.
    taskstore::task_table load_back() const {
        taskstore::task_table loaded;
        taskstore::load_task_for_editor(folder.path(), loaded, [](const std::string&) {});
        return loaded;
    }
};

} // namespace telmaris::test
