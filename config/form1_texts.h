#pragma once

#include "config/copy_path_clashes.h"
#include "config/task_editor.h"

#include <QString>
#include <string>
#include <vector>

// What the editor's window says to the user, in its own words.
namespace telmaris::config {

/// The window's caption, which its message boxes carry too.
QString window_title();
QString no_items_text();
QString full_task_text();
/// Added to the tooltip of the mode button that two or more items disable.
QString mode_lock_text();
QString delete_question(const QString& source);
QString unsaved_question();
/// One line per problem, naming the item by number and source and the field by its caption.
QString schedule_problems_text(const std::vector<schedule_problem>& problems,
                               const std::vector<std::string>& sources);
QString copies_into_sources_text(const std::vector<copy_into_source>& found,
                                 const std::vector<std::string>& sources);
/// A warning after a save: the archivers or rclone of these destinations are not there now.
QString missing_programs_text(const std::vector<missing_program>& found,
                              const std::vector<std::string>& sources);
QString unwritable_texts_text(const std::vector<unwritable_text>& found,
                              const std::vector<std::string>& sources);
/// One line per rule that cannot be read, naming its item, its line and why.
QString unreadable_rules_text(const std::vector<unreadable_rule>& found,
                              const std::vector<std::string>& sources);
QString copy_path_clashes_text(const std::vector<copy_path_clash>& clashes,
                               const std::vector<std::string>& sources);
QString save_failed_text(const std::vector<std::string>& files);
/// One line per destination, naming its folder and why its copy did not start.
QString not_started_text(const std::vector<failed_copy>& copies);
/// One line per destination the item is being copied to now, naming its folder.
QString already_copying_text(const std::vector<failed_copy>& copies);
/// One line per destination, naming its folder and why its copy run now failed.
QString copy_failed_text(const std::vector<failed_copy>& copies);

/// Why the start-at-login box could not do as clicked: `entry` is the desktop's entry file.
QString login_start_failed_text(bool on, const QString& entry);
/// The menu of programs' entries start the programs of `old_folder`, not this `folder`'s.
QString start_menu_elsewhere_text(bool windows, const QString& old_folder, const QString& folder);
QString start_menu_failed_text(bool windows, const QString& menu_folder);
/// This folder has no task and `old_folder` has one.
QString bring_task_text(const QString& old_folder);
QString bring_task_failed_text(const QString& old_folder);

/// The hint a date or time box shows while its text is not a valid one.
QString run_date_hint();
QString run_time_hint();

} // namespace telmaris::config
