// "Отчёты…": the address Monitor reports each run to, kept with the task's other settings.
#include "config/control_values.h"
#include "config/form1.h"

namespace telmaris::config {

void Form1::on_reports() {
    const taskstore::report_settings& now = model_.report();
    const std::optional<report_choice> chosen =
        services_.dialogs.choose_report(this, {qt_text(now.url), now.report_start});
    if (!chosen) {
        return;
    }
    model_.set_report({task_text(chosen->url), chosen->start});
    show_modified();
}

} // namespace telmaris::config
