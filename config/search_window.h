#pragma once

#include "config/copies_model.h"
#include "config/copies_search.h"
#include "platform/profile.h"
#include "taskstore/task_item.h"

#include <QWidget>
#include <atomic>
#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QThread;
class QTreeWidget;

namespace telmaris::config {

/// A name looked for across an item's copies in a thread of its own, each match listed as it
/// is found; the search can be stopped, and a match's versions shown through `show_versions`.
/// Each control's objectName is its name.
class search_window final : public QWidget {
public:
    search_window(taskstore::task_item item, std::vector<found_copy> copies,
                  platform::platform_profile profile,
                  std::function<void(const search_match&)> show_versions, QWidget* parent);
    ~search_window() override;

private:
    void on_find();
    void end_search();
    void add_match(int generation, const search_match& match);
    void on_ended(int generation, bool whole);

    const taskstore::task_item item_;
    const std::vector<found_copy> copies_;
    platform::platform_profile profile_;
    std::function<void(const search_match&)> show_versions_;
    QThread* searching_ = nullptr;
    std::atomic<bool> stop_{false};
    /// Which search the matches coming in belong to: one stopped may still have some queued.
    int generation_ = 0;
    std::vector<search_match> matches_;

    QLineEdit* pattern = nullptr;
    QPushButton* find = nullptr;
    QPushButton* stop = nullptr;
    QTreeWidget* matches = nullptr;
    QLabel* search_note = nullptr;
    QPushButton* versions = nullptr;
};

} // namespace telmaris::config
