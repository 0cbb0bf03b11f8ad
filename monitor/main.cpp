#include "monitor/engine.h"
#include "monitor/form1.h"
#include "monitor/no_tasks_notice.h"
#include "platform/file_ops.h"
#include "platform/process.h"
#include "taskstore/clock.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[]) {
    using telmaris::monitor::Form1;
    QApplication app(argc, argv);
    // The window's close and the end of run-once mode both end the program through Form1.
    QApplication::setQuitOnLastWindowClosed(false);

    const telmaris::taskstore::system_clock clock;
    telmaris::platform::system_job_starter starter(telmaris::platform::program_folder());
    telmaris::monitor::engine engine(telmaris::platform::program_folder(), clock, starter);
    telmaris::monitor::message_box_notice notice;
    const std::unique_ptr<telmaris::monitor::desktop_notifier> notifier =
        telmaris::monitor::make_system_notifier(&app);
    Form1 form(engine, notice, *notifier);
    QObject::connect(&form, &Form1::program_ended, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    if (form.start_up() != Form1::start_outcome::ends) {
        QApplication::exec();
    }
    engine.note_program_end();
    return form.exit_code();
}
