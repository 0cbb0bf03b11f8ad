// The menu of programs' entries of an older program folder: moved, or a new version unzipped
// beside it, the entries still start the old one and the new folder starts with no task.
#include "config/control_values.h"
#include "config/form1.h"
#include "config/form1_texts.h"
#include "platform/file_ops.h"
#include "platform/start_menu.h"
#include "taskstore/start_menu_option.h"
#include "taskstore/task_transfer.h"

#include <optional>

namespace telmaris::config {

void Form1::offer_start_menu() {
    const std::optional<std::filesystem::path> old_folder =
        platform::start_menu_elsewhere(services_.start_menu_folder, services_.program_folder);
    if (!old_folder) {
        return;
    }
    const std::string old_text = platform::path_text(*old_folder);
    if (taskstore::start_menu_declined(services_.program_folder, old_text)) {
        return;
    }
    const bool windows = services_.profile == platform::platform_profile::windows;
    const bool point_here = services_.dialogs.confirm(
        this, start_menu_elsewhere_text(windows, qt_text(old_text),
                                        qt_text(platform::path_text(services_.program_folder))));
    if (point_here &&
        !platform::point_start_menu_at(services_.start_menu_folder, services_.program_folder)) {
        services_.dialogs.warn(
            this, start_menu_failed_text(
                      windows, qt_text(platform::path_text(services_.start_menu_folder))));
    }
    if (!taskstore::has_task(services_.program_folder) && taskstore::has_task(*old_folder) &&
        services_.dialogs.confirm(this, bring_task_text(qt_text(old_text))) &&
        !taskstore::copy_task(*old_folder, services_.program_folder)) {
        services_.dialogs.warn(this, bring_task_failed_text(qt_text(old_text)));
    }
    // After the copy, which brings the old folder's options.ini along.
    if (!point_here) {
        taskstore::decline_start_menu(services_.program_folder, old_text);
    }
}

} // namespace telmaris::config
