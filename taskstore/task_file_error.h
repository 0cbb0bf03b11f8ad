#pragma once

#include <stdexcept>
#include <string>

// Why a task file or the copy ledger could not be read; callers tell the kinds apart.
namespace telmaris::taskstore {

/// Thrown as itself when a file exists but cannot be read.
class task_file_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The file does not exist.
class file_not_found : public task_file_error {
public:
    using task_file_error::task_file_error;
};

/// The file ended before every value was read.
class ended_early : public task_file_error {
public:
    using task_file_error::task_file_error;
};

/// A line does not hold the value it must: a text shorter than two characters, a number outside
/// 16 bits or a count below 0, a date that does not read as one.
class malformed_line : public task_file_error {
public:
    using task_file_error::task_file_error;
};

/// task.ini counts more items than the table's 30 slots.
class too_many_items : public task_file_error {
public:
    using task_file_error::task_file_error;
};

} // namespace telmaris::taskstore
