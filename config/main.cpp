#include "config/form1.h"
#include "config/opened_versions.h"
#include "config/qt_dialogs.h"
#include "config/qt_translation.h"
#include "jobs/job_starter.h"
#include "platform/autostart.h"
#include "platform/file_ops.h"
#include "platform/start_menu.h"
#include "resources/front_request_watch.h"
#include "resources/program_icon.h"
#include "taskstore/clock.h"
#include "taskstore/single_instance.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[]) {
    using telmaris::taskstore::windowed_program;
    const std::filesystem::path folder = telmaris::platform::program_folder();
    // Two windows on one task would each save back the other's older values: a second start
    // calls the running one to the front and ends, having touched nothing.
    const telmaris::taskstore::instance_claim instance =
        telmaris::taskstore::claim_instance(folder, windowed_program::config);
    if (instance.another_runs) {
        return 0;
    }
    QApplication application(argc, argv);
    // Every window and message box shows our icon; the desktop finds the launcher by this name.
    QApplication::setWindowIcon(telmaris::program_icon());
    QGuiApplication::setDesktopFileName(QStringLiteral("telmaris-config"));
    telmaris::config::load_qt_translation(
        application,
        telmaris::config::qt_translation_folders(QString::fromStdU16String(folder.u16string())));
    const telmaris::taskstore::system_clock clock;
    telmaris::config::qt_dialogs dialogs;
    telmaris::jobs::system_job_starter starter(folder);
    telmaris::platform::add_start_menu_once(folder);
    // Versions opened in an earlier run, their folders kept while a program might hold them.
    telmaris::config::remove_opened_versions(
        telmaris::platform::to_path(QDir::tempPath().toStdString()));
    telmaris::config::Form1 window(
        {folder, clock, dialogs, starter, telmaris::platform::native_profile(),
         telmaris::platform::login_start_folder(), telmaris::platform::start_menu_folder()});
    window.start_up();
    window.show();
    const telmaris::front_request_watch front_requests(folder, windowed_program::config, &window);
    return QApplication::exec();
}
