// Starting Monitor at login, set from the window but kept by the desktop, apart from the task.
#include "config/control_values.h"
#include "config/form1.h"
#include "config/form1_texts.h"
#include "platform/autostart.h"
#include "platform/file_ops.h"

#include <QCheckBox>
#include <QSignalBlocker>

namespace telmaris::config {

void Form1::show_login_start() {
    const QSignalBlocker quiet(login_start);
    login_start->setChecked(
        platform::monitor_starts_at_login(services_.login_start_folder, services_.program_folder));
}

void Form1::on_login_start(bool on) {
    if (!platform::set_monitor_start_at_login(services_.login_start_folder,
                                              services_.program_folder, on)) {
        const std::filesystem::path entry = platform::login_entry(services_.login_start_folder);
        services_.dialogs.warn(this,
                               login_start_failed_text(on, qt_text(platform::path_text(entry))));
    }
    show_login_start();
}

} // namespace telmaris::config
