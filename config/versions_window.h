#pragma once

#include "config/copies_model.h"
#include "config/file_versions.h"
#include "config/program_call.h"
#include "config/version_compare.h"
#include "platform/profile.h"
#include "taskstore/task_item.h"
#include "tools/archive_listing.h"

#include <QWidget>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QThread;
class QTreeWidget;

namespace telmaris::config {

/// What the versions window is asked: one path of an item ("" for the source itself), the copies
/// known to hold it or not, and how to reach their listings.
struct versions_request {
    taskstore::task_item item;
    std::vector<found_copy> copies;
    std::string inside; ///< '/' between steps
    bool folder = false;
    std::string rclone;
    platform::platform_profile profile = platform::platform_profile::posix;
};

/// Every version of one path across an item's copies, newest first, each restorable from its
/// newest copy through `restore` (the copies window's own restore, `in_place` or to a folder);
/// a file's version, from a folder copy here, opened read-only from a temporary folder with the
/// desktop's program (`open`) or held against the source's file now.
/// The archives' and remote copies' listings are read one at a time in the background, then
/// the copies are looked at away from the window's thread. Each control's objectName is its name.
class versions_window final : public QWidget {
public:
    versions_window(versions_request request,
                    std::function<void(const restore_choice&, bool in_place)> restore,
                    std::function<bool(const QString& path)> open, QWidget* parent);
    ~versions_window() override;

private:
    void list_next();
    void on_listed(const found_copy& copy, const program_answer& answer);
    void look_at_copies();
    void show_versions();
    void on_restore(bool in_place);
    /// The version chosen in the list, if a version (not a gap) is.
    const file_version* chosen() const;
    void on_open();
    void on_compare();
    void show_comparison();

    versions_request request_;
    std::function<void(const restore_choice&, bool)> restore_;
    std::function<bool(const QString&)> open_;
    std::vector<found_copy> unlisted_; ///< archives and remote copies whose listing is to come
    std::map<std::string, std::vector<tools::archive_entry>> archives_;
    std::map<std::string, std::vector<remote_entry>> remote_trees_;
    program_call* call_ = nullptr;
    QThread* looking_ = nullptr;
    std::vector<file_version> versions_; ///< written by looking_ alone until it has finished
    QThread* comparing_ = nullptr;
    std::optional<file_comparison> compared_; ///< written by comparing_ alone until it has finished
    std::vector<std::filesystem::path> opened_; ///< the folders its versions were opened from

    QTreeWidget* versions_list = nullptr;
    QLabel* versions_note = nullptr;
    QPushButton* restore_to = nullptr;
    QPushButton* restore_in_place = nullptr;
    QPushButton* open = nullptr;
    QPushButton* compare = nullptr;
    QLabel* compare_result = nullptr;
    QTreeWidget* changed_lines = nullptr;
};

} // namespace telmaris::config
