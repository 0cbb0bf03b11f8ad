#pragma once

#include "config/copies_model.h"
#include "config/dialogs.h"
#include "platform/local_time.h"
#include "platform/profile.h"
#include "taskstore/task_item.h"

#include <QWidget>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QFileSystemModel;
class QLabel;
class QPushButton;
class QStandardItemModel;
class QTimer;
class QTreeView;
class QTreeWidget;

namespace telmaris::config {

/// What the copies window works with, handed in so that tests can put their own in its place.
struct copies_services {
    std::filesystem::path program_folder;
    config::dialogs& dialogs;
    platform::platform_profile profile;
    std::filesystem::path runner;
    /// Shows a folder in the system's file manager.
    std::function<void(const QString& folder)> open_folder;
    std::function<platform::local_time()> now;
    /// Tells how a restore or a check ended where the editor tells its copies; `failed` when it
    /// did not succeed.
    std::function<void(const QString& text, bool failed)> tell;
};

/// One item's copies: per destination, newest first; the chosen copy's content to pick a file
/// or folder from; and the restores and the check, each a job of the job runner whose result
/// the window shows once it ends. Each control's objectName is its name.
class copies_window final : public QWidget {
public:
    copies_window(copies_services services, taskstore::task_item item, int item_number,
                  QWidget* parent = nullptr);
    ~copies_window() override;

    /// The copies as they stand on the disk again, with their last checks.
    void refresh();

private:
    void create_controls();
    std::optional<found_copy> chosen_copy() const;
    std::optional<restore_choice> chosen() const;
    void show_chosen_copy();
    /// The archive's entries in the content's tree, listed by its 7-Zip program; false when it
    /// could not be listed.
    bool show_archive(const found_copy& copy, const std::string& seven_zip);
    void on_open_folder();
    void on_restore_to();
    void on_restore_in_place();
    void on_check();
    void start(const jobs::restore_job& job);
    void look_in_on_job();
    void show_busy(bool busy);

    copies_services services_;
    const taskstore::task_item item_;
    int item_number_;
    std::vector<found_copy> copies_;
    std::optional<jobs::restore_job> running_;

    QTreeWidget* copies_list = nullptr;
    QTreeView* contents = nullptr;
    QFileSystemModel* contents_model_ = nullptr;
    QStandardItemModel* archive_model_ = nullptr;
    QLabel* contents_note = nullptr;
    QPushButton* open_folder = nullptr;
    QPushButton* restore_to = nullptr;
    QPushButton* restore_in_place = nullptr;
    QPushButton* check = nullptr;
    QCheckBox* compare_all = nullptr;
    QLabel* result = nullptr;
    QTimer* job_watch_ = nullptr;
};

} // namespace telmaris::config
