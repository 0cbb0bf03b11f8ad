#pragma once

#include "platform/profile.h"

#include <optional>
#include <string>
#include <string_view>

// Every name we give an entry in a destination folder, formed and recognised here only: the
// copies (the source's name, maybe a day, maybe an archive's ending) and our working names.
namespace telmaris::jobs {

/// Our own names inside a destination folder; nothing else there is ever cleared by a job.
inline constexpr std::string_view staging_prefix = ".telmaris-unfinished-";
/// The staging name on Windows, followed by 8 hex digits: every character it takes is one less
/// for the copy's paths under the 260 of Windows' limit. Leftovers of the long name still go.
inline constexpr std::string_view short_staging_prefix = ".tu-";
inline constexpr std::string_view replaced_prefix = ".telmaris-replaced-";
/// An old copy renamed so while a job runner deletes it in the background (deletion_job.h).
inline constexpr std::string_view deleting_prefix = ".telmaris-deleting-";

/// Whether `name` is a staging name of ours: the long form, or Windows' short one.
bool is_staging_name(std::string_view name);

/// The name an old copy is set aside under while deletion job `id` removes it.
std::string deleting_name(std::string_view id);

/// Whether `name` is of the deleting pattern: the prefix, then something.
bool is_deleting_name(std::string_view name);

/// The id after the deleting prefix of `name`; empty when it is not of the pattern.
std::string deleting_id(std::string_view name);

/// Whether `name` is one of our working names (staging, replaced or deleting), never a copy.
bool is_working_name(std::string_view name);

/// An archive command that holds this, lower case, names its archive ".rar": the same in both
/// programs, so that each finds the archives the other made of an item.
inline constexpr std::string_view archive_token = "rar";

/// The ending of the archive `archive_command` makes: ".rar" when the command holds `token`
/// (case-sensitive), ".7z" otherwise.
std::string_view archive_ending(std::string_view archive_command,
                                std::string_view token = archive_token);

/// Whether `ending` is one an archive of ours takes: ".7z" or ".rar".
bool is_archive_ending(std::string_view ending);

/// The day a dated copy's name carries.
struct copy_day {
    int year = 1;
    int month = 1;
    int day = 1;

    auto operator<=>(const copy_day&) const = default;
};

/// dd.mm.yyyy
std::string day_text(copy_day day);

/// The three numbers of a text that is exactly dd.mm.yyyy, a real day or not (31.02.2026 too);
/// nothing for 1.1.2026 or anything around the text.
std::optional<copy_day> read_day_digits(std::string_view text);

/// The day of a text that is exactly dd.mm.yyyy of a real day; nothing for 31.02.2026, 1.1.2026
/// or anything around the text.
std::optional<copy_day> read_day_text(std::string_view text);

/// The last step of `source`: every copy's name begins with it.
std::string_view source_name(std::string_view source, platform::platform_profile profile);

/// How one destination names the copies of one source.
struct copy_name_form {
    std::string source_name;
    bool dated = false;
    std::string ending; ///< an archive's, empty for a copy that is no archive
};

/// The name of the copy made on `made`: the source's name, "_dd.mm.yyyy" when dated, the ending.
std::string copy_name(const copy_name_form& form, copy_day made);

/// A copy's name read back.
struct read_copy_name {
    std::optional<copy_day> day;
    std::string_view ending; ///< ".7z", ".rar" or empty
};

/// `name` read as a copy of the source named `source_name`, by any destination: that name, then
/// "_dd.mm.yyyy" of a real day or nothing, then an archive's ending or nothing.
std::optional<read_copy_name> read_copy_name_of(std::string_view name,
                                                std::string_view source_name);

/// Whether `name` is one `form` gives on some day: dated exactly when it dates, with its ending.
bool is_copy_name(std::string_view name, const copy_name_form& form);

/// A copy's path from its name: at a remote, rclone's '/' after the destination on every
/// system; otherwise the destination folder and `profile`'s separator. An empty name gives the
/// part every copy path there begins with.
std::string copy_path_in(std::string_view destination_folder, std::string_view name,
                         platform::platform_profile profile);

} // namespace telmaris::jobs
