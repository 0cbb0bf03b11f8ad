/*
 * Takes an item's oldest copy at a destination off the ledger, decides whether its path may be
 * deleted, and hands the deletion to the job starter. A path passes only as a direct child of the
 * destination folder that is neither in use nor still recorded. Remote paths are compared as plain
 * text, local ones as normalised paths. rotate_copies and deletable_copy only decide; delete_copy
 * acts on the old_copy they return.
 */
#include "monitor/rotation.h"

#include "jobs/copy_job.h"
#include "jobs/remote_destination.h"
#include "platform/file_ops.h"
#include "platform/profile.h"

#include <algorithm>
#include <filesystem>
#include <utility>

namespace telmaris::monitor {
namespace {

// Works on the text alone, so it follows no link and the folder need not exist. A root such as "/"
// has no file name either, but no relative path, and is kept as it is.
std::filesystem::path normal(const std::string& text) {
    std::filesystem::path path = platform::to_path(text).lexically_normal();
    // "D:/Backup/" and "D:/Backup" name the same folder.
    if (!path.has_filename() && path.has_relative_path()) {
        path = path.parent_path();
    }
    return path;
}

bool holds_control_byte(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        // Where char is signed, the bytes of non-ASCII UTF-8 text are negative and would pass for
        // control bytes without the cast.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7f;
    });
}

// A path that reaches its place only by steps up or in place could lead anywhere through a link.
bool plain_absolute(const std::string& text) {
    if (text.empty() || holds_control_byte(text)) {
        return false;
    }
    const std::filesystem::path path = platform::to_path(text);
    return path.is_absolute() && std::none_of(path.begin(), path.end(), [](const auto& part) {
               return part == "." || part == "..";
           });
}

// A copy at a remote: exactly one plain name below its destination, neither of ours nor in use.
std::optional<old_copy> deletable_remote_copy(const std::string& path,
                                              const std::string& destination_folder,
                                              const std::vector<std::string>& paths_in_use,
                                              const taskstore::copy_ledger& ledger) {
    const std::string prefix = jobs::remote_child(destination_folder, "");
    if (!jobs::remote_place_of(destination_folder) || !path.starts_with(prefix)) {
        return std::nullopt;
    }
    const std::string name = path.substr(prefix.size());
    // Byte for byte, with no normalising as for local paths.
    const auto same = [&](const std::string& other) { return other == path; };
    if (!jobs::is_plain_name(name, platform::platform_profile::posix) ||
        jobs::is_working_name(name) ||
        std::any_of(paths_in_use.begin(), paths_in_use.end(), same) ||
        std::any_of(ledger.begin(), ledger.end(),
                    [&](const auto& record) { return same(record.path); })) {
        return std::nullopt;
    }
    return old_copy{destination_folder, name};
}

} // namespace

bool same_copy_path(const std::string& a, const std::string& b) {
    return normal(a) == normal(b);
}

namespace {

const char native_separator = platform::path_separator(platform::native_profile());

bool is_separator(char c) {
    return c == '/' || c == native_separator;
}

} // namespace

// A cheap filter before the costly normalising: true means only that the paths are worth comparing
// in full. For the name "2024-01", "/b/2024-01/" loses its last slash and matches, as a separator
// stands before the step; "/b/x2024-01" does not, as an "x" stands there.
bool may_name(std::string_view text, std::string_view name) {
    while (!text.empty() && is_separator(text.back())) {
        text.remove_suffix(1);
    }
    const auto ends_in_step = [&](std::string_view step) {
        return text.ends_with(step) &&
               (text.size() == step.size() || is_separator(text[text.size() - step.size() - 1]));
    };
    // Normalising changes a path's last step only when that step is "." or "..".
    if (!text.empty() && text.back() == '.' && (ends_in_step(".") || ends_in_step(".."))) {
        return true;
    }
    // Most records end otherwise than the name: told by one byte, before any comparison.
    return !text.empty() && !name.empty() && text.back() == name.back() && ends_in_step(name);
}

std::optional<old_copy> deletable_copy(const std::string& path,
                                       const std::string& destination_folder,
                                       const std::vector<std::string>& paths_in_use,
                                       const taskstore::copy_ledger& ledger) {
    if (jobs::is_remote_destination(destination_folder)) {
        return deletable_remote_copy(path, destination_folder, paths_in_use, ledger);
    }
    // Checked on the text as given, because normal would fold "/b/x/../y" into "/b/y" and hide the
    // step up.
    if (!plain_absolute(path) || !plain_absolute(destination_folder)) {
        return std::nullopt;
    }
    const std::filesystem::path copy = normal(path);
    const std::filesystem::path folder = normal(destination_folder);
    const std::filesystem::path name = copy.filename();
    // For the folder "/b" this refuses "/b" itself and "/b/x/y", and lets "/b/x" through.
    if (name.empty() || copy.parent_path() != folder) {
        return std::nullopt;
    }
    const std::string name_text = platform::path_text(name);
    const bool in_use =
        std::any_of(paths_in_use.begin(), paths_in_use.end(), [&](const auto& other) {
            return may_name(other, name_text) && normal(other) == copy;
        });
    if (in_use || std::any_of(ledger.begin(), ledger.end(), [&](const auto& record) {
            return may_name(record.path, name_text) && normal(record.path) == copy;
        })) {
        return std::nullopt;
    }
    return old_copy{destination_folder, name_text};
}

std::optional<old_copy> rotate_copies(taskstore::copy_ledger& ledger, int item, int destination,
                                      const std::string& destination_folder,
                                      const std::vector<std::string>& paths_in_use) {
    // The first match is taken for the oldest, so the ledger must keep the records of an item's
    // copies in the order they were made.
    const auto oldest = std::find_if(ledger.begin(), ledger.end(), [&](const auto& record) {
        return record.item == item && record.destination == destination;
    });
    if (oldest == ledger.end()) {
        return std::nullopt;
    }
    // Moved out first, since erasing destroys the record.
    const std::string path = std::move(oldest->path);
    ledger.erase(oldest);
    // The record must be gone by now, or the copy would count as still recorded and be refused. A
    // refused path gives nothing, just as no record does, but its record stays erased.
    return deletable_copy(path, destination_folder, paths_in_use, ledger);
}

bool delete_copy(const old_copy& copy, jobs::job_starter& starter,
                 const taskstore::journal_entry& told) {
    if (jobs::is_remote_destination(copy.folder)) {
        // A remote copy is not renamed here: the job carries both its present name and the
        // deleting name, which is made from the job's id and so is filled in after it.
        jobs::deletion_job deletion{jobs::new_job_id(), copy.folder, {}, copy.name};
        deletion.name = jobs::deleting_name(deletion.id);
        // An entry without a source names no item, and the job's item fields then keep their
        // defaults.
        if (!told.source.empty()) {
            deletion.item = told.item;
            deletion.destination = told.destination;
            deletion.source = told.source;
            if (told.event == taskstore::journal_event::copy_thinned) {
                deletion.thinned = told.detail;
            }
        }
        starter.start_deletion(deletion);
        // True means handed over, not yet deleted.
        return true;
    }
    const std::optional<jobs::deletion_job> deletion =
        jobs::set_aside_for_deletion(copy.folder, copy.name);
    // A local copy is set aside first; when that fails no job starts and the caller gets false.
    if (deletion) {
        starter.start_deletion(*deletion);
    }
    return deletion.has_value();
}

} // namespace telmaris::monitor
