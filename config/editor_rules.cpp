/*
 * Works out what one destination's controls hold after one of them changed, passing the whole
 * state by value from rule to rule. The helpers write the new value before they run its rule and
 * return early when nothing changes, which is what ends the chain when rules set each other off.
 */
#include "config/editor_rules.h"

namespace telmaris::config {
namespace {

// A box or a spinner set to the value it already holds runs no rule.
destination_controls tick_date(destination_controls controls) {
    if (controls.add_date) {
        return controls;
    }
    controls.add_date = true;
    return after_add_date(controls);
}

destination_controls untick_keep_all(destination_controls controls) {
    if (!controls.keep_all) {
        return controls;
    }
    controls.keep_all = false;
    return after_keep_all(controls);
}

destination_controls set_count(destination_controls controls, int count) {
    if (controls.count == count) {
        return controls;
    }
    controls.count = count;
    return after_count(controls);
}

} // namespace

destination_controls after_keep_all(destination_controls controls) {
    if (!controls.keep_all) {
        controls.count_enabled = true;
        return controls;
    }
    controls = tick_date(controls);
    controls.count_enabled = false;
    controls = set_count(controls, 1);
    // set_count runs no rule when the count is already 1, so the text is written here as well.
    // From a count of 5 it has already become "1" through after_count.
    controls.count_text = std::to_string(controls.count);
    return controls;
}

destination_controls after_add_date(destination_controls controls) {
    if (!controls.add_date) {
        return untick_keep_all(controls);
    }
    return controls;
}

destination_controls after_count(destination_controls controls) {
    controls.count_text = std::to_string(controls.count);
    if (controls.count > 1) {
        return tick_date(controls);
    }
    return controls;
}

destination_controls after_archive(destination_controls controls) {
    controls.archive_enabled = controls.archive;
    return controls;
}

} // namespace telmaris::config
