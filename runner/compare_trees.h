#pragma once

#include "tools/archive_listing.h"

#include <filesystem>
#include <string>
#include <vector>

// A folder copy or an archive held against its source: which files are missing, extra or differ.
namespace telmaris::runner {

/// How many files' bytes are compared when not all are: spread evenly over the sorted list.
inline constexpr std::size_t byte_sample_size = 32;

struct tree_difference {
    std::string path; ///< relative to the compared roots, '/' between steps
    std::string why;  ///< "missing in the copy", "only in the copy", "kind", "size", "time",
                      ///< "content"
};

/// The differences between the files below `source` and below `copy` (a file compared with a
/// file when both are files): the file list, sizes and modification times (within the 2 s a FAT
/// disk keeps), then the bytes of a sample of the files, or of all when `all_bytes`. Links are
/// compared as links, never followed. Throws std::filesystem::filesystem_error when a side
/// cannot be read.
std::vector<tree_difference> compare_trees(const std::filesystem::path& source,
                                           const std::filesystem::path& copy, bool all_bytes);

/// The differences between the files below `source` and an archive's `entries` below `top`, the
/// path in the archive the source was packed under: the file list, sizes, then the CRC-32 each
/// file is listed with against the source file's, for a sample of the files or all when
/// `all_bytes`. The archive's times are not compared: 7-Zip lists them in local time. A link in
/// the source is held only to be there: the archiver may have packed what it points to. Throws
/// std::filesystem::filesystem_error when the source cannot be read.
std::vector<tree_difference> compare_with_archive(const std::filesystem::path& source,
                                                  const std::vector<tools::archive_entry>& entries,
                                                  const std::string& top, bool all_bytes);

} // namespace telmaris::runner
