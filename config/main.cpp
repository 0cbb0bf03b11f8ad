/*
 * Prepares the application, builds the services the window works with, and runs the event loop
 * until it ends. The clock, dialogs and job starter are locals declared before the window, so they
 * are destroyed after it.
 */
#include "config/form1.h"
#include "config/qt_dialogs.h"
#include "config/qt_translation.h"
#include "jobs/job_starter.h"
#include "platform/autostart.h"
#include "platform/file_ops.h"
#include "platform/start_menu.h"
#include "resources/program_icon.h"
#include "taskstore/clock.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    // Comes before everything else of Qt's here, since no widget can be made without it.
    QApplication application(argc, argv);
    // Every window and message box shows our icon; the desktop finds the launcher by this name.
    QApplication::setWindowIcon(telmaris::program_icon());
    QGuiApplication::setDesktopFileName(QStringLiteral("telmaris-config"));
    const std::filesystem::path folder = telmaris::platform::program_folder();
    // Done before the window exists, so that texts Qt looks up while building it are already
    // Russian.
    telmaris::config::load_qt_translation(
        application,
        telmaris::config::qt_translation_folders(QString::fromStdU16String(folder.u16string())));
    const telmaris::taskstore::system_clock clock;
    telmaris::config::qt_dialogs dialogs;
    telmaris::jobs::system_job_starter starter(folder);
    telmaris::platform::add_start_menu_once(folder);
    telmaris::config::Form1 window({folder, clock, dialogs, starter,
                                    telmaris::platform::native_profile(),
                                    telmaris::platform::login_start_folder()});
    window.start_up();
    window.show();
    return QApplication::exec();
}
