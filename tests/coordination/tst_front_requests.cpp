// A later start on the program folder brings the running program's window back to the front,
// however it was put away, and a maximised window stays maximised.
#include "resources/front_request_watch.h"
#include "taskstore/single_instance.h"
#include "tests/support/temp_folder.h"

#include <QTest>
#include <QWidget>
#include <filesystem>
#include <functional>

using telmaris::taskstore::windowed_program;

// Puts a window away in one of three ways, then claims its program folder a second time in the
// same process and waits for the window to return. The first claim must hold its lock throughout,
// because the second is only refused, and the running program only called, while that lock is
// held.
class tst_front_requests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void the_window_comes_back_as_it_was_put_away();
};

void tst_front_requests::the_window_comes_back_as_it_was_put_away() {
    struct put_away {
        const char* name;
        std::function<void(QWidget&)> how;
        // Whether the window has to be maximised once it is back.
        bool maximised;
    };
    // The third row sets both state bits at once; coming back may clear the minimised one only.
    const put_away rows[] = {
        {"hidden in the tray", [](QWidget& w) { w.hide(); }, false},
        {"minimised", [](QWidget& w) { w.showMinimized(); }, false},
        {"maximised, then minimised",
         [](QWidget& w) { w.setWindowState(Qt::WindowMaximized | Qt::WindowMinimized); }, true},
    };
    for (const put_away& row : rows) {
        const telmaris::test::temp_folder folder;
        const telmaris::taskstore::instance_claim running =
            telmaris::taskstore::claim_instance(folder.path(), windowed_program::monitor);
        QVERIFY2(!running.another_runs && running.lock, row.name);
        QWidget window;
        window.show();
        row.how(window);
        const telmaris::front_request_watch watch(folder.path(), windowed_program::monitor,
                                                  &window);

        const telmaris::taskstore::instance_claim later =
            telmaris::taskstore::claim_instance(folder.path(), windowed_program::monitor);
        QVERIFY2(later.another_runs && !later.lock, row.name);
        // The wait runs the event loop, which the watch needs in order to act; a plain check
        // straight after the claim could look too early.
        QTRY_VERIFY2(window.isVisible() && !window.isMinimized(), row.name);
        QCOMPARE(window.isMaximized(), row.maximised);
        QVERIFY(!std::filesystem::exists(
            folder.path() / telmaris::taskstore::front_request_name(windowed_program::monitor)));
    }
}

QTEST_MAIN(tst_front_requests)
#include "tst_front_requests.moc"
