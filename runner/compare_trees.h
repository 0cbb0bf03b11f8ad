#pragma once

#include <filesystem>
#include <string>
#include <vector>

// A folder copy held against its source: which files are missing, extra or differ.
namespace telmaris::runner {

/// How many files' bytes are compared when not all are: spread evenly over the sorted list.
inline constexpr std::size_t byte_sample_size = 32;

struct tree_difference {
    std::string path; ///< relative to the compared roots, '/' between steps
    std::string why;  ///< "missing in the copy", "only in the copy", "size", "time", "content"
};

/// The differences between the files below `source` and below `copy` (a file compared with a
/// file when both are files): the file list, sizes and modification times (within the 2 s a FAT
/// disk keeps), then the bytes of a sample of the files, or of all when `all_bytes`. Links are
/// compared as links, never followed. Throws std::filesystem::filesystem_error when a side
/// cannot be read.
std::vector<tree_difference> compare_trees(const std::filesystem::path& source,
                                           const std::filesystem::path& copy, bool all_bytes);

} // namespace telmaris::runner
