#pragma once

#include <string>

// The item editor's rules over one destination's controls, apart from the window: each takes
// what the controls hold once one of them has changed, runs that control's rule and the rules it
// sets off in turn, and returns what the controls hold then.
namespace telmaris::config {

/// One destination's retention and archive controls: their values and enabled states.
struct destination_controls {
    bool keep_all = false;        ///< the keep-all box is ticked
    bool add_date = false;        ///< the date box is ticked
    int count = 1;                ///< the spinner's count of copies kept, 1 to 30
    std::string count_text = "1"; ///< the count's box, the spinner's echo
    bool count_enabled = true;    ///< the count's label, spinner and box
    bool archive = false;         ///< the archive box is ticked
    bool archive_enabled = false; ///< the archive command's box

    bool operator==(const destination_controls&) const = default;
};

/// The keep-all box changed: keeping every copy needs the date in each copy's name and fixes
/// the count at 1, disabled; unticked, the count is enabled again.
destination_controls after_keep_all(destination_controls controls);

/// The date box changed: unticked, it unticks the keep-all box.
destination_controls after_add_date(destination_controls controls);

/// The spinner's count changed: its box shows it, and more than one copy kept under one name
/// would overwrite itself, so a count above 1 ticks the date box.
destination_controls after_count(destination_controls controls);

/// The archive box changed: the archive command's box is enabled while it is ticked.
destination_controls after_archive(destination_controls controls);

} // namespace telmaris::config
