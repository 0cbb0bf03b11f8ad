#pragma once

#include "jobs/copy_names.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// An old copy deleted in the background: renamed at once, in its own folder, to a name that says
// it is being deleted, then removed whole by a job runner that outlives the program that started
// it. Its description in the jobs folder is held by that runner while it works and removed once
// nothing is left; a description nobody holds belongs to a deletion that was stopped.
namespace telmaris::jobs {

inline constexpr std::string_view deletion_extension = ".deletion";

struct deletion_job {
    std::string id;     ///< names its description
    std::string folder; ///< the destination folder the copy lay in
    std::string name;   ///< of our deleting pattern
    /// At a remote, where each rename is a step over the network made by the runner: the copy's
    /// own name, which it has until the runner sets it aside as `name`; empty once it has none.
    std::string copy{};
    /// At a remote: the copy's item, destination and source, for the line the runner journals
    /// once the copy is gone; no line when the source is empty.
    int item = 0;
    int destination = 0;
    std::string source{};
    /// At a remote, for a copy thinned by age rather than rotated out: the journal's word on the
    /// rule that no longer holds it, "no longer kept by the weeks of thinning 7,4,0,0".
    std::string thinned{};
    bool operator==(const deletion_job&) const = default;
};

std::filesystem::path deletion_path(const std::filesystem::path& jobs_folder, std::string_view id);
std::string deletion_text(const deletion_job& job);
/// Nothing when the text is not a whole description of a deletion with a safe id.
std::optional<deletion_job> parse_deletion(std::string_view text);

/// Renames the entry `name` lying directly in `folder` to a fresh deleting name, in one rename
/// under the opened folder that follows no link; the deletion to start, or nothing when it could
/// not be renamed (it is then left as it was).
std::optional<deletion_job> set_aside_for_deletion(const std::string& folder,
                                                   std::string_view name);

/// Removes the job's entry whole, resolved under its opened folder without following a link.
/// A name not of the deleting pattern is refused. True when nothing of that name is left.
bool delete_set_aside(const deletion_job& job);

} // namespace telmaris::jobs
