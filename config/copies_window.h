#pragma once

#include "config/copies_model.h"
#include "config/dialogs.h"
#include "config/program_call.h"
#include "platform/local_time.h"
#include "platform/profile.h"
#include "taskstore/task_item.h"
#include "taskstore/thinning.h"

#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QAbstractItemModel;
class QCheckBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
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
    /// Shows a folder in the system's file manager, or opens a file with the desktop's program
    /// for it; false when none could.
    std::function<bool(const QString& folder)> open_folder;
    std::function<platform::local_time()> now;
    /// Tells how a restore or a check ended where the editor tells its copies; `failed` when it
    /// did not succeed.
    std::function<void(const QString& text, bool failed)> tell;
    /// How copies into a destination folder are thinned, with the editor's changes not yet
    /// saved; nothing, or no function: kept by count.
    std::function<std::optional<taskstore::thinning_rule>(const std::string& folder)> thinning;
};

/// One item's copies: per destination, newest first; the chosen copy's content to pick a file
/// or folder from; and the restores and the check, each a job of the job runner whose result
/// the window shows once it ends. Each control's objectName is its name.
class copies_window final : public QWidget {
public:
    copies_window(copies_services services, taskstore::task_item item, int item_number,
                  QWidget* parent = nullptr);
    ~copies_window() override;

    /// The copies as they stand on the disk again, with their last checks; a remote
    /// destination's as rclone lists them, once it answers.
    void refresh();

private:
    /// A remote destination's listing: its rclone run while it runs; what the list says in place
    /// of its copies while it runs or when it failed, empty once they are there.
    struct remote_listing {
        program_call* call = nullptr;
        QString note;
    };

    void create_controls();
    void list_remote(int destination);
    void on_remote_listed(int destination, const program_answer& answer);
    /// The list of copies shown again from copies_, the copy at `reselect` chosen if still there.
    void show_copies(const std::string& reselect);
    /// A remote folder copy's tree in the content's view, read by rclone the first time.
    void show_remote_tree(const found_copy& copy);
    void on_remote_tree(const std::string& path, const program_answer& answer);
    std::optional<found_copy> chosen_copy() const;
    std::optional<restore_choice> chosen() const;
    void show_chosen_copy();
    /// `model` as the chosen copy's tree, its columns laid out.
    void show_tree(QAbstractItemModel* model);
    /// The archive's entries in the content's tree, listed by its 7-Zip program the first time.
    void show_archive(const found_copy& copy, const std::string& seven_zip);
    void on_archive_listed(const found_copy& copy, const program_answer& answer);
    void on_open_folder();
    void on_versions();
    /// The versions of the path typed in source_path, which may be gone from the source now.
    void on_path_versions();
    void on_pick_source_path();
    /// The versions window of one path of the item's source.
    void show_versions(const std::string& inside, bool folder);
    /// The restores of `choice`: asked about as the buttons below the copies ask.
    void restore_to_folder(const restore_choice& choice);
    void restore_to_its_place(const restore_choice& choice);
    void on_check();
    void start(const jobs::restore_job& job);
    void look_in_on_job();
    void show_busy(bool busy);
    /// What the thinning rule of each thinned destination does to its recorded copies.
    void judge_thinning(const taskstore::copy_ledger& ledger);

    copies_services services_;
    const taskstore::task_item item_;
    int item_number_;
    std::vector<found_copy> copies_;
    /// Each thinned destination's recorded copies by name, with what its rule does to them.
    std::map<int, std::map<std::string, std::string>> fates_;
    std::optional<jobs::restore_job> running_;
    std::string rclone_;
    std::map<int, remote_listing> remote_;
    program_call* tree_call_ = nullptr;
    /// The remote copy whose tree remote_model_ holds, or is being read into it, and what the
    /// content's view says instead while it is read or when it could not be.
    std::string tree_of_;
    QString tree_note_;
    /// The same for the local archive whose entries archive_model_ holds.
    program_call* archive_call_ = nullptr;
    std::string archive_of_;
    QString archive_note_;
    /// The copy chosen before a refresh, chosen again when its remote's listing comes.
    std::string reselect_;

    QTreeWidget* copies_list = nullptr;
    QTreeView* contents = nullptr;
    QFileSystemModel* contents_model_ = nullptr;
    QStandardItemModel* archive_model_ = nullptr;
    QStandardItemModel* remote_model_ = nullptr;
    QLabel* contents_note = nullptr;
    QPushButton* open_folder = nullptr;
    QPushButton* versions = nullptr;
    QPushButton* search = nullptr;
    QLineEdit* source_path = nullptr;
    QPushButton* pick_source_path = nullptr;
    QPushButton* path_versions = nullptr;
    QPushButton* restore_to = nullptr;
    QPushButton* restore_in_place = nullptr;
    QPushButton* check = nullptr;
    QCheckBox* compare_all = nullptr;
    QLabel* result = nullptr;
    QTimer* job_watch_ = nullptr;
};

} // namespace telmaris::config
