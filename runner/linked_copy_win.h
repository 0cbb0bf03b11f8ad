#pragma once

#include "jobs/copy_job.h"
#include "jobs/job_files.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A folder copy that shares every file unchanged since the copy before through a hard link. No
// Windows tool makes one, so the runner walks the source itself: a file of the same size, last
// write time and attributes as in that copy is linked to it, any other is copied. Nothing is ever
// written in the copy linked from.
namespace telmaris::runner {

/// Why a linked copy failed: the entry it could not make, copy or write to the disk, and the
/// system's error.
struct fill_failure {
    std::string path; ///< the source's entry, or the copy's when it could not be made
    unsigned long error = 0;
    bool flushing = false; ///< the copy was made but could not be written to the disk
};

/// What a linked copy made of its staging folder.
struct linked_fill {
    std::optional<fill_failure> error;   ///< why the copy failed; nothing when it stands
    std::vector<std::string> unreadable; ///< source files it did without, by their full paths
    bool linked = false;                 ///< made linked to the copy before, not whole
    jobs::link_counts counts;
    std::optional<long long> left_out_files; ///< source files the item's rules left out, if any
};

/// Fills `staging`, inside the destination folder `dest`, linked to the copy `job` links from
/// when that is still a folder directly in `dest` and a file made in `staging` can be linked
/// there; the files it copies are flushed to the disk. A copy with rules is made by the same walk,
/// whole when it cannot be linked, leaving out what the rules name (xcopy's exclusions match
/// parts of paths, not these rules). Nothing when the copy is to be made whole by the job's own
/// commands; a destination that takes no links is journaled through
/// `jobs_folder`.
std::optional<linked_fill> fill_linked(const jobs::copy_job& job, const std::wstring& dest,
                                       const std::wstring& staging,
                                       const std::filesystem::path& jobs_folder);

} // namespace telmaris::runner
