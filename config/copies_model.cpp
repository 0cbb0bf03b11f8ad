/*
 * Turns the entries of a destination, read from disk or from an rclone listing, into found_copy
 * records, and turns a chosen copy into the restore_job that restores or checks it. Both listings
 * keep just the names that read_copy_name_of accepts for the item and destination, add what the
 * ledger and the journal tell of each path, and sort with the same newer(). The job builders only
 * fill in a description and start nothing; they return no job for an archive whose command is not
 * a 7-Zip one. Paths inside a copy use '/' between steps and are rewritten for the system only
 * when joined to a local path.
 */
#include "config/copies_model.h"

#include "jobs/copy_job.h"
#include "jobs/copy_names.h"
#include "jobs/job_files.h"
#include "jobs/remote_destination.h"
#include "platform/file_ops.h"
#include "taskstore/clock.h"
#include "taskstore/copy_names.h"
#include "taskstore/destination.h"
#include "tools/rclone_steps.h"
#include "tools/remote_reading.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <system_error>

namespace telmaris::config {
namespace {

namespace fs = std::filesystem;
using platform::platform_profile;

// A path without a separator comes back whole, and one that ends in a separator gives an empty
// name.
std::string last_step(std::string_view path, platform_profile profile) {
    const auto last = path.rfind(platform::path_separator(profile));
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

// The separator itself is dropped: with '/', "a/b/c.txt" gives "a/b". A path of one step gives an
// empty string, which original_folder reads as lying directly in the source.
std::string parent_of(std::string_view path, platform_profile profile) {
    const auto last = path.rfind(platform::path_separator(profile));
    return std::string(last == std::string_view::npos ? std::string_view() : path.substr(0, last));
}

std::string joined(std::string_view folder, std::string_view name, platform_profile profile) {
    return platform::with_trailing_separator(std::string(folder), profile) + std::string(name);
}

// A step below a copy's path: a remote path takes '/' whatever the system.
std::string below(const found_copy& copy, std::string_view name, platform_profile profile) {
    return copy.remote ? jobs::remote_child(copy.path, name) : joined(copy.path, name, profile);
}

// A path inside the copy, '/' between its steps, as the system writes it.
std::string native_steps(std::string inside, platform_profile profile) {
    std::replace(inside.begin(), inside.end(), '/', platform::path_separator(profile));
    return inside;
}

// The date a copy name carries, when it carries one.
std::optional<taskstore::calendar_date> day_in(const jobs::read_copy_name& name) {
    return name.day ? std::optional(taskstore::calendar_date_of(*name.day)) : std::nullopt;
}

std::int64_t seconds_of(fs::file_time_type time) {
    // The epoch of file_clock differs between standard libraries, so the time is moved to the
    // system clock before its seconds are counted; otherwise it could not be compared with the
    // times of a remote listing.
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::file_clock::to_sys(time).time_since_epoch())
        .count();
}

// The files below `root` and their bytes; a link is counted as nothing and never followed.
void measure(const fs::path& root, found_copy& copy) {
    std::error_code error;
    const fs::file_status top = fs::symlink_status(root, error);
    if (fs::is_regular_file(top)) {
        copy.size = fs::file_size(root, error);
        copy.files = 1;
        return;
    }
    // The iterator does not descend into linked folders below the root unless asked to. A folder
    // that cannot be read ends the walk without an exception, and the sums reached so far stay in
    // the copy.
    for (auto it = fs::recursive_directory_iterator(root, error);
         !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        // is_regular_file looks through a link at its target, so the separate is_symlink test is
        // what keeps linked files out of the sums.
        if (it->is_regular_file(error) && !it->is_symlink(error)) {
            copy.size += it->file_size(error);
            ++copy.files;
        }
    }
}

std::string last_check_of(const std::string& path,
                          const std::vector<taskstore::journal_record>& journal) {
    // The journal is read from its end, so the first match is the latest check; this relies on the
    // records being in the order they were written.
    for (auto record = journal.rbegin(); record != journal.rend(); ++record) {
        if (record->entry.event == taskstore::journal_event::copy_checked &&
            record->entry.copy_path == path) {
            // The time and the detail travel in one string with a tab between them; a copy with no
            // recorded check gives an empty string instead.
            return record->time + '\t' + record->entry.detail;
        }
    }
    return {};
}

// When the journal last told each copy path made, "yyyy-mm-dd hh:mm:ss": a folder copy's own
// time is its source folder's, and a copy run now is in no ledger.
std::map<std::string, std::string>
made_times(const std::vector<taskstore::journal_record>& journal) {
    std::map<std::string, std::string> made;
    for (const taskstore::journal_record& record : journal) {
        // A copy that ended with errors still exists at its destination, so its record counts as a
        // making too.
        if (record.entry.event == taskstore::journal_event::job_succeeded ||
            record.entry.event == taskstore::journal_event::job_succeeded_with_errors) {
            // Plain assignment lets a later record replace an earlier one for the same path;
            // emplace would keep the first time and sort a remade copy as an old one.
            made[record.entry.copy_path] = record.time;
        }
    }
    return made;
}

// Newest first: by the date in the name, then when the journal told it made (one it does not
// tell first made), then the ledger's order, then the entry's own time.
bool newer(const found_copy& a, const found_copy& b, const taskstore::copy_ledger& ledger,
           const std::map<std::string, std::string>& made) {
    // A later ledger position counts as newer. A copy the ledger does not hold gets -1 and so
    // sorts after the recorded ones when the date and the journal time are equal.
    const auto place = [&](const found_copy& copy) {
        const auto at = std::find_if(ledger.begin(), ledger.end(),
                                     [&](const auto& record) { return record.path == copy.path; });
        return at == ledger.end() ? -1 : static_cast<int>(at - ledger.begin());
    };
    const auto day = [](const found_copy& copy) {
        // Packs the date into one number that orders as the calendar does: 8 April 2021 becomes
        // 20210408. A name without a date gives 0 and sorts after the dated ones.
        return copy.day ? copy.day->year * 10000 + copy.day->month * 100 + copy.day->day : 0;
    };
    if (day(a) != day(b)) {
        return day(a) > day(b);
    }
    const auto made_at = [&](const found_copy& copy) {
        const auto at = made.find(copy.path);
        return at == made.end() ? std::string() : at->second;
    };
    // The times are compared as text, which follows time order because the year comes first and
    // the fields have a fixed width. An empty string is less than any time, so an untold copy
    // sorts later.
    if (made_at(a) != made_at(b)) {
        return made_at(a) > made_at(b);
    }
    if (place(a) != place(b)) {
        return place(a) > place(b);
    }
    // The comparison must stay strict: std::sort requires that two copies equal in every key are
    // not each before the other.
    return a.modified > b.modified;
}

// Has three results: the program for an archive with a 7-Zip command, an empty string for a copy
// that needs no archiver, and nullopt for an archive that cannot be opened this way. Callers must
// test for nullopt, not for an empty string.
std::optional<std::string> seven_zip_for(const taskstore::task_item& item, const found_copy& copy) {
    return copy.archive ? seven_zip_of(taskstore::destination_of(item, copy.destination).arc_cmd)
                        : std::optional<std::string>(std::string());
}

jobs::restore_job job_base(int item_number, const found_copy& copy, jobs::restore_action action) {
    jobs::restore_job job;
    job.id = jobs::new_job_id();
    job.action = action;
    job.item = item_number;
    job.destination = copy.destination;
    job.copy_path = copy.path;
    return job;
}

// What the runner copies or extracts for `choice`.
std::string entry_of(const taskstore::task_item& item, const restore_choice& choice,
                     platform_profile profile) {
    // With the source "/home/docs" and "a/b.txt" chosen, the entry is "docs/a/b.txt". An empty
    // entry stands for the whole archive.
    if (choice.copy.archive) {
        // The archiver was handed the source's path: its entries begin with the source's name.
        return choice.inside.empty() ? std::string()
                                     : last_step(item.source, profile) + '/' + choice.inside;
    }
    const std::string content = content_path(item, choice.copy, profile);
    if (choice.inside.empty()) {
        return content;
    }
    // The chosen path already has '/' between its steps, as a remote needs; only the local branch
    // converts it.
    return choice.copy.remote ? jobs::remote_child(content, choice.inside)
                              : joined(content, native_steps(choice.inside, profile), profile);
}

} // namespace

// The folder on disk decides what is listed: a copy that neither the ledger nor the journal knows
// still appears, with recorded false and made empty. A ledger record whose copy is gone adds
// nothing.
std::vector<found_copy> copies_of(const taskstore::task_item& item, int item_number,
                                  const taskstore::copy_ledger& ledger,
                                  const std::vector<taskstore::journal_record>& journal,
                                  platform_profile profile) {
    std::vector<found_copy> found;
    const std::map<std::string, std::string> made = made_times(journal);
    for (const int d : {1, 2}) {
        const taskstore::const_destination dest = taskstore::destination_of(item, d);
        // A remote is listed by rclone, away from the window's thread: remote_copies_of.
        if (!dest.is_set() || jobs::is_remote_destination(dest.path)) {
            continue;
        }
        std::vector<found_copy> here;
        std::error_code error;
        // A destination that is missing or cannot be opened sets the error, so it adds no copies
        // and the other destination is still listed.
        for (auto it = fs::directory_iterator(platform::to_path(dest.path), error);
             !error && it != fs::directory_iterator(); it.increment(error)) {
            const std::string name = platform::path_text(it->path().filename());
            const std::optional<jobs::read_copy_name> read =
                taskstore::read_copy_name_of(item, d, name, profile);
            if (!read) {
                continue;
            }
            found_copy copy;
            copy.destination = d;
            copy.path = jobs::copy_path_in(dest.path, name, profile);
            copy.name = name;
            // The name alone is not enough: a folder whose name carries an archive ending is still
            // treated as a folder copy. An error set here does not end the listing, as increment
            // resets it before the loop tests it.
            copy.archive = !read->ending.empty() && it->is_regular_file(error);
            // Item, destination and path must all match, so a copy recorded for another item that
            // shares the folder is not taken for this one's.
            copy.recorded = std::any_of(ledger.begin(), ledger.end(), [&](const auto& record) {
                return record.item == item_number && record.destination == d &&
                       record.path == copy.path;
            });
            copy.day = day_in(*read);
            std::error_code untimed;
            copy.modified = seconds_of(fs::last_write_time(it->path(), untimed));
            // A copy that keeps its source's times (cp -p) was still put there when it was made.
            copy.placed = platform::entry_made_time(it->path()).value_or(copy.modified);
            const auto told = made.find(copy.path);
            copy.made = told == made.end() ? std::string() : told->second;
            measure(it->path(), copy);
            // measure has counted the archive itself as one file, which says nothing of how many
            // are packed in it, so the count goes back to 0.
            if (copy.archive) {
                copy.files = 0;
            }
            copy.last_check = last_check_of(copy.path, journal);
            here.push_back(std::move(copy));
        }
        // Each destination is sorted by itself, so the result holds all of destination 1 before
        // destination 2 and is not newest first as a whole.
        std::sort(here.begin(), here.end(), [&](const found_copy& a, const found_copy& b) {
            return newer(a, b, ledger, made);
        });
        found.insert(found.end(), here.begin(), here.end());
    }
    return found;
}

std::vector<found_copy> remote_copies_of(const taskstore::task_item& item, int item_number, int d,
                                         const std::vector<remote_entry>& entries,
                                         const taskstore::copy_ledger& ledger,
                                         const std::vector<taskstore::journal_record>& journal,
                                         platform_profile profile) {
    const taskstore::const_destination dest = taskstore::destination_of(item, d);
    std::vector<found_copy> found;
    for (const remote_entry& entry : entries) {
        // An entry with '/' in its path lies deeper than the destination folder, so it is part of
        // some copy and not a copy itself.
        const std::optional<jobs::read_copy_name> read =
            entry.path.find('/') == std::string::npos
                ? taskstore::read_copy_name_of(item, d, entry.path, profile)
                : std::nullopt;
        if (!read) {
            continue;
        }
        found_copy copy;
        copy.destination = d;
        copy.remote = true;
        copy.path = jobs::copy_path_in(dest.path, entry.path, profile);
        copy.name = entry.path;
        copy.archive = !read->ending.empty() && !entry.folder;
        copy.recorded = std::any_of(ledger.begin(), ledger.end(), [&](const auto& record) {
            return record.item == item_number && record.destination == d &&
                   record.path == copy.path;
        });
        copy.day = day_in(*read);
        copy.modified = entry.modified;
        // The listing gives one time per entry, so it serves both as the content's time and as the
        // time the copy was put there.
        copy.placed = entry.modified;
        copy.size = entry.folder ? 0 : entry.size;
        copy.files = entry.folder || copy.archive ? 0 : 1;
        // A listing of the destination does not tell what a folder holds, so a folder copy stays
        // unmeasured, with zero size and files, until measure_remote is given its tree.
        copy.measured = !entry.folder;
        copy.last_check = last_check_of(copy.path, journal);
        found.push_back(std::move(copy));
    }
    const std::map<std::string, std::string> made = made_times(journal);
    for (found_copy& copy : found) {
        const auto told = made.find(copy.path);
        copy.made = told == made.end() ? std::string() : told->second;
    }
    std::sort(found.begin(), found.end(),
              [&](const found_copy& a, const found_copy& b) { return newer(a, b, ledger, made); });
    return found;
}

// Starts from zero, so measuring the same copy again does not double the sums. An empty tree
// leaves zeros but still marks the copy measured, which tells an empty copy from one not yet
// looked at.
void measure_remote(found_copy& copy, const std::vector<remote_entry>& tree) {
    copy.size = 0;
    copy.files = 0;
    for (const remote_entry& entry : tree) {
        if (!entry.folder) {
            copy.size += entry.size;
            ++copy.files;
        }
    }
    copy.measured = true;
}

std::optional<jobs::failure_reason>
remote_read_failure(const std::optional<std::string>& start_error, int status,
                    std::string_view errors, const std::string& rclone, const std::string& remote,
                    bool missing_is_empty) {
    // The start error is tested first, because the exit status has no meaning for a program that
    // never ran.
    if (start_error) {
        return jobs::failure_reason{jobs::reason_kind::rclone_missing,
                                    {{"program", rclone}, {"error", *start_error}},
                                    "rclone " + rclone + " could not be started: " + *start_error};
    }
    // A missing remote folder passes as an empty listing only when the caller says so; otherwise
    // it is reported like any other rclone failure.
    if (status == 0 || (missing_is_empty && status == tools::remote_folder_missing)) {
        return std::nullopt;
    }
    return tools::rclone_failure(status, errors, remote);
}

std::optional<std::string> seven_zip_of(std::string_view archive_command) {
    const auto exe = archive_command.find(".exe");
    // Cutting after ".exe" keeps a path with spaces whole: "C:\Program Files\7-Zip\7z.exe a -r"
    // gives everything up to "7z.exe". Without ".exe" the program ends at the first space, so "7z
    // a" gives "7z", and a command without a space is taken entire.
    const std::size_t cut = exe != std::string_view::npos
                                ? exe + 4
                                : std::min(archive_command.find(' '), archive_command.size());
    const std::string program(archive_command.substr(0, cut));
    // When there is no slash, find_last_of returns npos and adding 1 wraps it to 0, so a bare
    // program name is used from its first character.
    std::string name = program.substr(std::min(program.find_last_of("/\\") + 1, program.size()));
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Runs after the lower-casing, so "7Z.EXE" is also reduced to "7z" before the comparison.
    if (name.ends_with(".exe")) {
        name.resize(name.size() - 4);
    }
    constexpr std::array<std::string_view, 3> seven_zips{"7z", "7zz", "7za"};
    if (std::find(seven_zips.begin(), seven_zips.end(), name) == seven_zips.end()) {
        return std::nullopt;
    }
    // The program is returned as the command wrote it, with its folder and letter case; the
    // lower-cased name served only for the comparison.
    return program;
}

std::string restored_name(const taskstore::task_item& item, const restore_choice& choice,
                          platform_profile profile) {
    // The chosen path uses '/' on every system, hence the fixed posix profile; the source is split
    // by the system's own separator. Choosing "a/b.txt" gives "b.txt".
    return choice.inside.empty() ? last_step(item.source, profile)
                                 : last_step(choice.inside, platform_profile::posix);
}

std::string aside_name(std::string_view name, bool folder, const platform::local_time& now) {
    char time[16];
    // Five past nine in the morning gives " 09-05". A hyphen stands between the numbers because
    // Windows does not allow a colon in a file name.
    std::snprintf(time, sizeof time, " %02d-%02d", now.hour, now.minute);
    return jobs::aside_name_of(name, folder, jobs::day_text({now.year, now.month, now.day}) + time);
}

bool restores_folder(const taskstore::task_item& item, const restore_choice& choice) {
    // Only a choice inside the copy carries its own folder flag; for a whole copy the item's kind
    // decides.
    return choice.inside.empty() ? !item.is_file() : choice.folder;
}

std::string original_folder(const taskstore::task_item& item, const restore_choice& choice,
                            platform_profile profile) {
    // The whole source goes back beside where it stood: "/home/docs" returns to "/home". A file
    // item goes to its file's folder whatever was chosen inside.
    if (choice.inside.empty() || item.is_file()) {
        return parent_of(item.source, profile);
    }
    const std::string up = parent_of(choice.inside, platform_profile::posix);
    // For the source "/home/docs", choosing "a/b.txt" gives "/home/docs/a", while "b.txt" has no
    // folder above it and gives "/home/docs".
    return up.empty() ? item.source : joined(item.source, native_steps(up, profile), profile);
}

std::optional<jobs::restore_job>
restore_to_job(const taskstore::task_item& item, int item_number, const restore_choice& choice,
               const std::string& target_folder,
               const std::optional<platform::local_time>& replaced_at, platform_profile profile) {
    const std::optional<std::string> seven_zip = seven_zip_for(item, choice.copy);
    if (!seven_zip) {
        return std::nullopt;
    }
    jobs::restore_job job = job_base(item_number, choice.copy, jobs::restore_action::restore_to);
    job.entry = entry_of(item, choice, profile);
    job.folder = restores_folder(item, choice);
    job.target_folder = target_folder;
    job.name = restored_name(item, choice, profile);
    // The time does two things: its presence asks for the existing target to be replaced, and its
    // value goes into the name the old one is set aside under.
    if (replaced_at) {
        job.replace = true;
        job.aside_name = aside_name(job.name, restores_folder(item, choice), *replaced_at);
    }
    job.seven_zip = *seven_zip;
    return job;
}

std::optional<jobs::restore_job> restore_in_place_job(const taskstore::task_item& item,
                                                      int item_number, const restore_choice& choice,
                                                      const platform::local_time& now,
                                                      platform_profile profile) {
    // No replacement time is passed, so replace keeps its default; the action and the aside name
    // set below are what make this an in-place restore.
    std::optional<jobs::restore_job> job = restore_to_job(
        item, item_number, choice, original_folder(item, choice, profile), std::nullopt, profile);
    if (job) {
        job->action = jobs::restore_action::restore_in_place;
        job->aside_name = aside_name(job->name, restores_folder(item, choice), now);
    }
    return job;
}

// A check writes nothing back, so no target folder, name or aside name is set; the job instead
// carries the source to compare the copy with.
std::optional<jobs::restore_job> check_job(const taskstore::task_item& item, int item_number,
                                           const found_copy& copy, bool compare_all,
                                           platform_profile profile) {
    const std::optional<std::string> seven_zip = seven_zip_for(item, copy);
    if (!seven_zip) {
        return std::nullopt;
    }
    jobs::restore_job job = job_base(item_number, copy, jobs::restore_action::check);
    job.source = item.source;
    // rclone compares a file with its name in the copy's folder, not with a file.
    job.entry = copy.archive  ? std::string()
                : copy.remote ? copy.path
                              : content_path(item, copy, profile);
    job.seven_zip = *seven_zip;
    job.compare_all = compare_all;
    return job;
}

void settle_restores(const std::filesystem::path& program_folder) {
    const taskstore::system_clock clock;
    const taskstore::run_journal journal(program_folder, clock);
    // The settling is done once, by the call in the loop's range; the loop itself only journals
    // the restore files that were refused, so a start with none refused writes nothing.
    for (const jobs::refused_restore& refused :
         jobs::settle_stopped_restores(jobs::jobs_folder_of(program_folder))) {
        journal.write({taskstore::journal_event::job_file_refused,
                       0,
                       0,
                       {},
                       platform::path_text(refused.file),
                       "the restore " + platform::path_text(refused.file) + ": " + refused.why});
    }
}

std::string content_path(const taskstore::task_item& item, const found_copy& copy,
                         platform_profile profile) {
    // An unarchived copy of a file item is a folder holding the file under its source name: for
    // the source "/home/a.txt", the content is "a.txt" below the copy's path. An archive or a
    // folder item's copy is its own content.
    return item.is_file() && !copy.archive ? below(copy, last_step(item.source, profile), profile)
                                           : copy.path;
}

} // namespace telmaris::config
