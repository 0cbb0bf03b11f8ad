// The selected item's copies, opened from the editor in a window of their own.
#include "config/copies_window.h"
#include "config/form1.h"
#include "config/form1_texts.h"
#include "platform/process.h"

#include <QDesktopServices>
#include <QUrl>

namespace telmaris::config {

void Form1::on_copies() {
    const int selected = model_.selected();
    if (selected == 0) {
        services_.dialogs.message(this, no_items_text());
        return;
    }
    // Over the item as the task holds it: the copies on the disk were made of that.
    copies_services services{services_.program_folder,
                             services_.dialogs,
                             services_.profile,
                             platform::job_runner_path(),
                             [](const QString& folder) {
                                 return QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
                             },
                             [] { return platform::local_now(); },
                             [this, selected](const QString& text, bool failed) {
                                 copies_note_ = {selected, text, failed};
                                 show_copy_status();
                             },
                             [this](const std::string& folder) { return thinned_.value(folder); }};
    auto* window =
        new copies_window(std::move(services), model_.table().item(selected), selected, this);
    window->setAttribute(Qt::WA_DeleteOnClose);
    // Over the editor, not where the window system puts a new window.
    window->adjustSize();
    window->move(frameGeometry().center() - window->rect().center());
    window->show();
}

} // namespace telmaris::config
