// The link box of each destination: whether its dated copies share the files that did not
// change since the copy before. It is the destination folder's setting, kept in options.ini.
#include "config/control_values.h"
#include "config/form1.h"
#include "jobs/remote_destination.h"
#include "taskstore/linked_destinations.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>

namespace telmaris::config {

void Form1::show_link_boxes() {
    const int selected = model_.selected();
    const bool folder_item = selected != 0 && !model_.table().item(selected).is_file();
    for (const destination& d : destinations_) {
        const std::string folder = task_text(d.path->text());
        // A remote copy is made by rclone, which has no hard links to share.
        const bool applies = folder_item && !folder.empty() &&
                             !jobs::is_remote_destination(folder) && d.dateCheck->isChecked() &&
                             !d.arcCheck->isChecked();
        const QSignalBlocker quiet(d.linkCheck);
        d.linkCheck->setEnabled(applies);
        d.linkCheck->setChecked(applies && links_.value(folder));
    }
}

void Form1::on_link(const destination& d) {
    links_.set(task_text(d.path->text()), d.linkCheck->isChecked());
    show_modified();
}

} // namespace telmaris::config
