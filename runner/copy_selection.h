#pragma once

#include "jobs/copy_job.h"
#include "jobs/failure_reason.h"
#include "platform/file_ops.h"
#include "taskstore/leave_out_rules.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// What a copy with rules takes of its source, found in one walk that reads no file but the
// cache tags, so that every way of copying takes the same entries.
namespace telmaris::runner {

struct copy_selection {
    /// The entries to copy, folders with them, by their paths from the source's top parted by
    /// '/'; a folder left out is not gone into.
    std::vector<std::string> kept;
    std::vector<std::string> kept_files; ///< the same without the folders
    long long left_out_files = 0; ///< files the rules or the cache tags left out, however deep
};

/// Whether `job` leaves anything out: a folder copy with rules, or with its caches skipped.
bool selects_entries(const jobs::copy_job& job);

/// Why the rules of `job` cannot be read: the description was written by no Config of ours.
std::optional<jobs::failure_reason> unreadable_rules(const jobs::copy_job& job,
                                                     platform::platform_profile profile);

/// Every file `folder` holds, however deep, links counted as files; a folder that cannot be
/// listed counts as none.
long long files_under(const std::filesystem::path& folder);

/// The entries `job` takes of its source, or why they cannot be chosen: a rule that cannot be
/// read (the description was written by no Config of ours), a source that cannot be listed.
struct chosen_entries {
    std::optional<copy_selection> selection;
    std::optional<jobs::failure_reason> refused;
};
chosen_entries choose_entries(const jobs::copy_job& job, platform::platform_profile profile);

/// Walks `source` under `rules`, a folder holding a signed cache tag left out when
/// `skip_caches`; links are taken as they stand. Nothing when the source's top cannot be listed.
std::optional<copy_selection> select_entries(const std::filesystem::path& source,
                                             const taskstore::leave_out_rules& rules,
                                             bool skip_caches);

/// The list of entries a copy's program is given, removed once the copy ends, however it ends.
struct selection_list_removal {
    explicit selection_list_removal(std::filesystem::path at) : path(std::move(at)) {}
    selection_list_removal(const selection_list_removal&) = delete;
    selection_list_removal& operator=(const selection_list_removal&) = delete;
    ~selection_list_removal() { platform::delete_file(path); }
    std::filesystem::path path;
};

} // namespace telmaris::runner
