#pragma once

#include "config/copies_model.h"
#include "config/copies_search.h"
#include "config/file_versions.h"
#include "config/version_compare.h"
#include "jobs/restore_job.h"
#include "platform/profile.h"

#include <QString>
#include <cstdint>

// What the copies window says, in the editor's own words.
namespace telmaris::config {

QString copies_window_title(const std::string& source);
/// A copy's line: its date (the day in its name, else when it was made), size, file count.
QString copy_date_text(const found_copy& copy);
QString copy_size_text(const found_copy& copy);
QString copy_files_text(const found_copy& copy);
/// A size as the window shows it: "260 байт", "46,9 кБ".
QString data_size_text(std::uintmax_t bytes);
/// An entry's own time, seconds since 1970, as the window shows it: dd.mm.yyyy hh:mm.
QString entry_time_text(std::int64_t seconds);
/// A moment written yyyy-mm-dd hh:mm:ss (the journal's, 7-Zip's) as the window shows it.
QString moment_text(const std::string& time);
/// The journal's word on a check ("same", "differs: …", "could not check: …") as the window
/// tells it, with the time it was made; the files named with `profile`'s separator.
QString last_check_text(const std::string& last_check, platform::platform_profile profile);

QString replace_question(const QString& folder, const QString& name, const QString& aside);
QString in_place_question(const QString& source, const QString& aside, const QString& copy);
QString not_seven_zip_text();
/// When no file manager could show a destination folder.
QString open_folder_failed_text(const QString& folder);
/// What stands in a local archive's content while 7-Zip lists it, and when it could not.
QString archive_listing_text();
QString archive_unlisted_text();
/// What stands in a remote destination's list while rclone lists it, and when it could not.
QString remote_listing_text();
QString remote_listing_failed_text(const jobs::failure_reason& why);
/// What stands in place of a remote copy's content while rclone lists it, and when it could not.
QString remote_tree_text();
QString remote_tree_failed_text(const jobs::failure_reason& why);
QString remote_archive_text();
/// How a restore or a check ended; the files a check names with `profile`'s separator.
QString result_text(const jobs::restore_result& result, platform::platform_profile profile);

/// The versions window's title for a path of `item` ('/' between steps, "" for the source).
QString versions_window_title(const taskstore::task_item& item, const std::string& inside,
                              platform::platform_profile profile);
/// What stands below the versions while the copies are looked at, and when none holds the path.
QString versions_looking_text();
QString no_versions_text();
/// A version's copies, oldest to newest by their dates; a gap's "нет в копиях с … по …".
QString version_copies_text(const file_version& version);
QString version_gap_text(const file_version& version);
/// When the path typed for its versions does not lie in the item's source.
QString outside_source_text(const QString& typed, const QString& source);
/// When a restore is asked for while a restore or a check of the item still runs.
QString restore_running_text();

/// What the versions window says of an opening that failed, a comparison running, and its end:
/// equal or not, the version unreadable, the source's file gone.
QString open_failed_text(const QString& path);
QString comparing_text();
QString comparison_text(const std::optional<file_comparison>& compared);

QString search_window_title(const std::string& source);
/// What the search says while it runs, and once it went through every copy or was stopped.
QString searching_text();
QString search_ended_text(std::size_t found, bool whole);
/// A match as the list shows it: its path inside the source with the system's separator, a
/// folder's ended by one.
QString match_text(const taskstore::task_item& item, const search_match& match,
                   platform::platform_profile profile);

} // namespace telmaris::config
