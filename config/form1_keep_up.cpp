// Keeping up with the program folder: the journal others append to and the settings Monitor
// writes back, followed while the window is open.
#include "config/control_values.h"
#include "config/form1.h"
#include "taskstore/run_journal.h"

#include <QFileSystemWatcher>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QString>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <vector>

namespace telmaris::config {
namespace {

QString path_text(const std::filesystem::path& path) {
    return QString::fromStdU16String(path.u16string());
}

} // namespace

// The folder tells of settings.ini replaced and of the journal made or rotated; the journal's
// own watch tells of each line appended to it.
void Form1::watch_program_folder() {
    folder_watch_ = new QFileSystemWatcher(this);
    keep_up_timer_ = new QTimer(this);
    keep_up_timer_->setSingleShot(true);
    keep_up_timer_->setInterval(300);
    // Started only when idle, so that a steady stream of lines still shows every 300 ms.
    const auto soon = [this] {
        if (!keep_up_timer_->isActive()) {
            keep_up_timer_->start();
        }
    };
    connect(folder_watch_, &QFileSystemWatcher::directoryChanged, this, [this, soon] {
        watch_journal();
        soon();
    });
    connect(folder_watch_, &QFileSystemWatcher::fileChanged, this, soon);
    connect(keep_up_timer_, &QTimer::timeout, this, [this] { keep_up(); });
    folder_watch_->addPath(path_text(services_.program_folder));
    watch_journal();
}

// A rotated journal is another file under the same name: its watch is made afresh.
void Form1::watch_journal() {
    const QString journal = path_text(services_.program_folder / taskstore::journal_file_name);
    if (folder_watch_->files().contains(journal)) {
        folder_watch_->removePath(journal);
    }
    std::error_code missing;
    if (std::filesystem::exists(services_.program_folder / taskstore::journal_file_name, missing)) {
        folder_watch_->addPath(journal);
    }
}

void Form1::keep_up() {
    try {
        show_copy_status();
        const std::optional<std::vector<int>> moved = model_.follow_written_dates();
        if (!moved) {
            keep_up_timer_->start();
            return;
        }
        if (const int i = model_.selected();
            i != 0 && std::find(moved->begin(), moved->end(), i) != moved->end()) {
            const QScopedValueRollback<bool> showing(showing_, true);
            date1->setText(qt_text(model_.shown(i).run_date));
        }
        show_modified();
    } catch (const std::exception&) {
        // Files that cannot be read now are looked at again at their next change.
    }
}

} // namespace telmaris::config
