#pragma once

#include "platform/profile.h"
#include "taskstore/leave_out_options.h"
#include "taskstore/leave_out_rules.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace telmaris::config {

/// A rule of an item that cannot be read, refused at the save.
struct unreadable_rule {
    int item = 0;
    taskstore::rule_refusal refusal;
    bool operator==(const unreadable_rule&) const = default;
};

/// What the items' copies leave out, as the editor changes it: kept by source, so that it
/// follows its item when the items move up, and saved with the task.
class item_leave_outs {
public:
    explicit item_leave_outs(platform::platform_profile profile) : profile_(profile) {}

    /// What options.ini holds for `sources`; changes not saved are dropped.
    void load(const taskstore::options& options, const std::vector<std::string>& sources);
    taskstore::item_leave_out of(const std::string& source) const;
    void set(const std::string& source, taskstore::item_leave_out wanted);
    /// An item added: what options.ini holds for its source, or else its caches left out;
    /// an item of its source there already keeps what it has.
    void added(const std::string& source);
    /// An item deleted: its lines go with it unless an item of `remaining` has its source.
    void deleted(const std::string& source, const std::vector<std::string>& remaining);

    /// The rules of `sources` (item 1 first) that cannot be read.
    std::vector<unreadable_rule> unreadable(const std::vector<std::string>& sources) const;
    bool changed() const { return held_ != saved_; }
    /// Every held source's lines written into `options`, a deleted source's removed.
    void write(taskstore::options& options) const;
    /// The changes are in the file now.
    void saved();

private:
    platform::platform_profile profile_;
    taskstore::options file_;
    std::map<std::string, taskstore::item_leave_out> held_;
    std::map<std::string, taskstore::item_leave_out> saved_;
    std::set<std::string> deleted_;
};

} // namespace telmaris::config
