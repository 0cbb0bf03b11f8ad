// "Прореживать…" of each destination: its dated copies kept by age instead of by count, the
// destination folder's setting, kept in options.ini and saved with the task.
#include "config/control_values.h"
#include "config/form1.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/destination.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace telmaris::config {

bool Form1::unsaved() const {
    return model_.modified() || links_.changed() || thinned_.changed();
}

void Form1::show_thin_buttons() {
    const bool selected = model_.selected() != 0;
    for (const destination& d : destinations_) {
        // With the date off there is one copy, nothing to thin.
        d.thin->setEnabled(selected && !d.path->text().isEmpty() && d.dateCheck->isChecked());
    }
}

void Form1::on_thin(const destination& d) {
    const int selected = model_.selected();
    if (selected == 0) {
        return;
    }
    const int number = &d == &destinations_[0] ? 1 : 2;
    const std::string folder = task_text(d.path->text());
    taskstore::task_item item = model_.table().item(selected);
    taskstore::destination_of(item, number).path = folder;
    const taskstore::copy_ledger ledger =
        taskstore::read_ledger(services_.program_folder).value_or(taskstore::copy_ledger{});
    const thinning_offer offer{thinned_.value(folder),
                               recorded_copies(ledger, item, number, services_.profile)};
    const std::optional<std::optional<taskstore::thinning_rule>> chosen =
        services_.dialogs.choose_thinning(this, offer);
    if (!chosen) {
        return;
    }
    thinned_.set(folder, *chosen);
    show_modified();
}

} // namespace telmaris::config
