/*
 * Holds what each source path leaves out between the loading of the options and their saving.
 * Edits change only held_; write compares it with saved_ and passes on the differences, after
 * which saved makes held_ the new baseline. Settings are keyed by path, so items with the same
 * source share one.
 */
#include "config/item_leave_outs.h"

#include <algorithm>
#include <utility>

namespace telmaris::config {

void item_leave_outs::load(const taskstore::options& options,
                           const std::vector<std::string>& sources) {
    file_ = options;
    held_.clear();
    deleted_.clear();
    for (const std::string& source : sources) {
        held_[source] = taskstore::leave_out_of(options, source, profile_);
    }
    saved_ = held_;
}

void item_leave_outs::saved() {
    // Must follow write: called before it, this would leave write no difference to find.
    saved_ = held_;
    deleted_.clear();
}

taskstore::item_leave_out item_leave_outs::of(const std::string& source) const {
    const auto found = held_.find(source);
    return found == held_.end() ? taskstore::item_leave_out{} : found->second;
}

void item_leave_outs::set(const std::string& source, taskstore::item_leave_out wanted) {
    held_[source] = std::move(wanted);
}

void item_leave_outs::added(const std::string& source) {
    // A source already held keeps its setting, unless it was deleted since the last save; then
    // erase returns 1 and the setting is read from the loaded options again.
    if (held_.contains(source) && deleted_.erase(source) == 0) {
        return;
    }
    taskstore::item_leave_out found = taskstore::leave_out_of(file_, source, profile_);
    // The starting value differs from the empty one, so write records it for a source new to the
    // task.
    held_[source] = found == taskstore::item_leave_out{} ? taskstore::item_leave_out{{}, true}
                                                         : std::move(found);
}

void item_leave_outs::deleted(const std::string& source,
                              const std::vector<std::string>& remaining) {
    // Another item may still use the same source, and its setting must stay.
    if (std::find(remaining.begin(), remaining.end(), source) == remaining.end()) {
        // Held as leaving nothing out, so that the save removes the source's lines.
        held_[source] = {};
        deleted_.insert(source);
    }
}

std::vector<unreadable_rule>
item_leave_outs::unreadable(const std::vector<std::string>& sources) const {
    std::vector<unreadable_rule> found;
    for (std::size_t k = 0; k < sources.size(); ++k) {
        const taskstore::leave_out_rules rules =
            taskstore::leave_out_rules::read(of(sources[k]).rules, profile_);
        for (const taskstore::rule_refusal& refusal : rules.refused()) {
            found.push_back({static_cast<int>(k + 1), refusal});
        }
    }
    return found;
}

void item_leave_outs::write(taskstore::options& options) const {
    for (const auto& [source, wanted] : held_) {
        const auto before = saved_.find(source);
        // A source added and deleted between two saves is empty and has no baseline, so nothing is
        // written for it.
        if (before == saved_.end() ? wanted != taskstore::item_leave_out{}
                                   : before->second != wanted) {
            taskstore::set_leave_out(options, source, wanted, profile_);
        }
    }
}

} // namespace telmaris::config
