#pragma once

#include <optional>
#include <string>
#include <vector>

// What a folder copy lacks, found by walking the source beside the copy it made: known for any
// name, whatever cp's messages made of it.
namespace telmaris::runner {

struct left_out_files {
    /// Source entries not in the copy that cannot be opened now, and folders that cannot be
    /// listed (their copy stands empty), by their full paths.
    std::vector<std::string> unopenable;
    /// Source entries not in the copy that open now: replaced, or made, while cp copied.
    std::vector<std::string> missing;
    /// Files in the copy whose size is not the source's, when `sizes` was asked for.
    std::vector<std::string> short_copied;
};

/// The source folder `source`'s entries the copy in `copy_fd` left out, links taken as they
/// stand; nothing when the source folder itself cannot be read, or a folder of the copy beside a
/// readable one of the source cannot.
std::optional<left_out_files> files_left_out(const std::string& source, int copy_fd, bool sizes);

} // namespace telmaris::runner
