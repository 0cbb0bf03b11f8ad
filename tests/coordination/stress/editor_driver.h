#pragma once

#include "tests/config/form1_harness.h"

#include <QString>
#include <filesystem>
#include <memory>
#include <string>

namespace telmaris::test::stress {

/// Works Config's window the way a user would, one edit and one save at a time, over the program
/// folder the real Monitor runs in. The window may stay open across many saves.
class editor_driver {
public:
    explicit editor_driver(std::filesystem::path program_folder);
    ~editor_driver();

    /// Closes the window, if one is open, and starts a fresh one that loads the task files.
    void open_fresh_window();
    bool window_open() const { return window_ != nullptr; }

    /// Adds the folder `source` copied daily to `destination` at `run_time`, first due on
    /// `run_date`, keeping `keep` copies.
    void add_folder(const std::string& source, const std::string& destination,
                    const std::string& run_date, const std::string& run_time, int keep);
    /// Deletes item `index` (1-based).
    void delete_item(int index);
    void set_keep(int index, int keep);
    void set_run_date(int index, const std::string& run_date);
    void save();

    /// Messages the window showed since the last look.
    QStringList take_messages();
    int item_count() const;

private:
    template <typename Control> Control* control(const char* name) const;
    void select(int index);

    std::filesystem::path folder_;
    fake_clock clock_{{2021, 4, 8}, "10:00:00"};
    fake_dialogs dialogs_;
    fake_job_starter starter_;
    std::unique_ptr<config::Form1> window_;
};

} // namespace telmaris::test::stress
