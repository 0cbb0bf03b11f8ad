// Config's start as its main() makes it, over the program folder given, ending once the window
// has been shown and painted.
#include "config/form1.h"
#include "config/qt_dialogs.h"
#include "jobs/job_starter.h"
#include "platform/file_ops.h"
#include "taskstore/clock.h"

#include <QApplication>
#include <QTimer>
#include <iostream>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: config_startup_bench <program folder>\n";
        return 2;
    }
    const telmaris::taskstore::system_clock clock;
    telmaris::config::qt_dialogs dialogs;
    telmaris::jobs::system_job_starter starter(telmaris::platform::to_path(argv[1]));
    telmaris::config::Form1 window({telmaris::platform::to_path(argv[1]), clock, dialogs, starter,
                                    telmaris::platform::native_profile()});
    window.start_up();
    window.show();
    QTimer::singleShot(0, &application, &QApplication::quit);
    return QApplication::exec();
}
