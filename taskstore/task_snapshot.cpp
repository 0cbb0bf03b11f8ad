/*
 * Keeps whole contents instead of file times, so that only a real difference in text shows.
 */
#include "taskstore/task_snapshot.h"

#include "platform/file_ops.h"
#include "taskstore/options_file.h"
#include "taskstore/task_file_names.h"

namespace telmaris::taskstore {
namespace {

std::optional<std::string> contents(const std::filesystem::path& path) {
    platform::text_file file = platform::read_text_file(path);
    // Missing and unreadable files both become nothing and compare equal; an empty file is still a
    // text.
    if (file.outcome != platform::read_outcome::ok) {
        return std::nullopt;
    }
    return std::move(file.text);
}

} // namespace

task_snapshot take_snapshot(const std::filesystem::path& folder) {
    return {contents(folder / task_file_name), contents(folder / settings_file_name),
            contents(folder / arc_file_name), contents(folder / options_file_name)};
}

} // namespace telmaris::taskstore
