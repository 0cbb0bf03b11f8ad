// Config's start as its main() makes it, over the program folder given, ending once the window
// has been exposed and painted.
#include "bench/config/window_shown_clock.h"
#include "config/form1.h"
#include "config/qt_dialogs.h"
#include "jobs/job_starter.h"
#include "platform/autostart.h"
#include "platform/file_ops.h"
#include "taskstore/clock.h"

#include <QApplication>
#include <iostream>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: config_startup_bench <program folder>\n";
        return 2;
    }
    window_shown_clock shown(application);
    const telmaris::taskstore::system_clock clock;
    telmaris::config::qt_dialogs dialogs;
    telmaris::jobs::system_job_starter starter(telmaris::platform::to_path(argv[1]));
    telmaris::config::Form1 window({telmaris::platform::to_path(argv[1]),
                                    clock,
                                    dialogs,
                                    starter,
                                    telmaris::platform::native_profile(),
                                    telmaris::platform::login_start_folder(),
                                    // No menu entries: a question about them would stop the run.
                                    {}});
    window.start_up();
    window.show();
    return QApplication::exec();
}
