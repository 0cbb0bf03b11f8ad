#pragma once

#include "jobs/command.h"
#include "jobs/copy_names.h"
#include "jobs/failure_reason.h"
#include "platform/profile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One destination's copy as the job runner takes it: made under a staging name in the
// destination folder and moved to its final name only once its command has succeeded.
namespace telmaris::jobs {

/// Who started a job: Monitor's copies are credited, run-now copies are not.
enum class job_origin { monitor, run_now };

enum class copy_kind {
    folder,  ///< the source folder's contents become the copy folder's
    file,    ///< the source file lands inside a copy folder of its name
    archive, ///< the archiver's one file becomes the copy
    /// A file or folder put back from a copy, or an archive tested: never described as a job,
    /// it lands in the staging folder under its own name and is named by the restore itself.
    restore,
};

struct copy_job {
    std::string id; ///< unique; names the job's files and its staging folder
    job_origin origin = job_origin::monitor;
    int item = 0;        ///< the item's index when the job started
    int destination = 0; ///< 1 or 2
    std::string source;
    std::string destination_folder; ///< must exist; only the copy is made inside it
    std::string copy_path;          ///< destination folder and final name: what is recorded
    std::string final_name;
    copy_kind kind = copy_kind::folder;
    /// Run one after the other, each inside the staging folder, on the posix profile with the
    /// staging folder as the working folder.
    std::vector<command> commands;
    /// The item's newest whole copy in the same destination folder, whose unchanged files this
    /// copy shares through hard links; empty for a copy made whole.
    std::string link_from;
    /// A copy tried again while its remote stays unreachable, which the journal already tells:
    /// the same failure again is not journaled.
    bool unreachable_told = false;
    /// The item's rules of what the copy leaves out, one pattern each, as options.ini holds them.
    std::vector<std::string> leave_out{};
    /// Whether folders tagged as caches are left out.
    bool skip_caches = false;

    /// The same for the runner and the commands built for `profile`; unique per job id, but
    /// created exclusively, so a clash fails a job rather than mix two copies.
    std::string staging_name(platform::platform_profile profile) const;
    /// The staging name of the system the program was built for.
    std::string staging_name() const { return staging_name(platform::native_profile()); }
    std::string replaced_name() const { return std::string(replaced_prefix) + id; }
    bool operator==(const copy_job&) const = default;
};

/// Whether `name` is one plain name on `profile`: not empty, not "." or "..", without '/', a
/// control byte or NUL, nor on Windows '\\' or ':', so that it can only name an entry directly in
/// its folder. A '\\' is an ordinary character of a Linux name.
bool is_plain_name(std::string_view name, platform::platform_profile profile);

/// Why a job must not be run as it is described: a final name that is not one plain name, or a
/// copy path that is not the destination folder joined with it; nothing when it may be run.
std::optional<failure_reason> placement_refusal(const copy_job& job);

/// A fresh job id: the time in nanoseconds, then random digits, so that ids sort by start.
std::string new_job_id();

} // namespace telmaris::jobs
