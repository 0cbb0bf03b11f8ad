#include "jobs/job_starter.h"
#include "monitor/application.h"
#include "monitor/end_requests.h"
#include "monitor/engine.h"
#include "monitor/font_teardown.h"
#include "monitor/form1.h"
#include "monitor/monitor_session.h"
#include "monitor/no_tasks_notice.h"
#include "monitor/tray_icon.h"
#include "platform/file_ops.h"
#include "platform/system_end.h"
#include "resources/front_request_watch.h"
#include "resources/program_icon.h"
#include "taskstore/clock.h"
#include "taskstore/single_instance.h"

#include <QApplication>
#include <cstdlib>
#include <memory>

int main(int argc, char* argv[]) {
    using telmaris::monitor::monitor_session;
    using telmaris::taskstore::windowed_program;
    const std::filesystem::path folder = telmaris::platform::program_folder();
    // A second Monitor would run every copy twice: it calls the running one to the front and
    // ends before it reads or writes anything.
    const telmaris::taskstore::instance_claim instance =
        telmaris::taskstore::claim_instance(folder, windowed_program::monitor);
    if (instance.another_runs) {
        return 0;
    }
    // Read before the application is made: a run sure to show nothing then makes none of the
    // display's set-up.
    const std::unique_ptr<QCoreApplication> app =
        telmaris::monitor::make_application(argc, argv, monitor_session::shows_nothing(folder));
    const bool has_widgets = qobject_cast<QApplication*>(app.get()) != nullptr;
    if (has_widgets) {
        // Every window and message box shows our icon; the desktop finds the launcher by this name.
        QApplication::setWindowIcon(telmaris::program_icon());
        QGuiApplication::setDesktopFileName(QStringLiteral("telmaris-monitor"));
        // The window's close and the end of run-once mode both end the program through the session.
        QApplication::setQuitOnLastWindowClosed(false);
    }

    const telmaris::taskstore::system_clock clock;
    telmaris::jobs::system_job_starter starter(folder);
    telmaris::monitor::engine engine(folder, clock, starter);
    telmaris::monitor::message_box_notice notice;
    const std::unique_ptr<telmaris::monitor::desktop_notifier> notifier =
        telmaris::monitor::make_system_notifier(app.get());
    monitor_session session(engine, notice, *notifier);
    // A signal, Config's request or the session's end ends Monitor as "Завершить" does, journaled;
    // at the session's end the system ends the process itself right after.
    telmaris::platform::watch_system_end([&] {
        engine.note_program_end();
        std::_Exit(session.exit_code());
    });
    const telmaris::monitor::end_requests end_requests(folder);
    QObject::connect(&end_requests, &telmaris::monitor::end_requests::end_asked, app.get(),
                     &QCoreApplication::quit, Qt::QueuedConnection);
    QObject::connect(&session, &monitor_session::program_ended, app.get(), &QCoreApplication::quit,
                     Qt::QueuedConnection);
    const monitor_session::start_outcome started = session.start_up();
    // Hidden and run-once, Monitor makes no window at all, and no tray icon either.
    std::unique_ptr<telmaris::monitor::Form1> window;
    std::unique_ptr<telmaris::monitor::tray_icon> tray;
    // Without widgets (the task changed to show the window since it was read above) Monitor stays
    // windowless, as a hidden one does, until its next start.
    if (started == monitor_session::start_outcome::shown && has_widgets) {
        window = std::make_unique<telmaris::monitor::Form1>(session);
        QObject::connect(window.get(), &telmaris::monitor::Form1::closed, app.get(),
                         &QCoreApplication::quit, Qt::QueuedConnection);
        tray = std::make_unique<telmaris::monitor::tray_icon>(session, *window);
        notifier->use_tray_icon(tray->system_icon());
        QObject::connect(tray.get(), &telmaris::monitor::tray_icon::icon_changed, app.get(),
                         [&notifier](QSystemTrayIcon* icon) { notifier->use_tray_icon(icon); });
        window->show();
    }
    if (started != monitor_session::start_outcome::ends) {
        // For Config, which offers to end a Monitor that has no window to end it from.
        telmaris::taskstore::mark_monitor_windowless(folder, !window);
        const telmaris::front_request_watch front_requests(folder, windowed_program::monitor,
                                                           window.get());
        QCoreApplication::exec();
        telmaris::taskstore::mark_monitor_windowless(folder, false);
    }
    engine.note_program_end();
    if (has_widgets && !window) {
        telmaris::monitor::skip_font_teardown();
    }
    return session.exit_code();
}
