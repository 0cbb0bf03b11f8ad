// Writes the README's pictures of the Config window: on a first start, with two items, and with
// the calendar open.
// Usage: form1_screenshots <output folder>
#include "tests/config/form1_harness.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <iostream>

using telmaris::taskstore::task_item;
using telmaris::test::form1_harness;
using telmaris::test::item;

namespace {

void write_task(const form1_harness& h) {
    task_item docs = item("C:\\Users\\anna\\Documents", 2, "D:\\Backup\\");
    docs.add_date1 = 1;
    docs.keep1 = 5;
    docs.dest2 = "\\\\nas\\backup\\";
    docs.keep_all2 = 1;
    docs.add_date2 = 1;
    docs.arc_on2 = 1;
    docs.arc_cmd2 = "C:\\Program Files\\7-Zip\\7z.exe a -mx=5";
    docs.frequency = 1;
    docs.run_date = "09.04.2021";
    docs.run_time = "22:30";
    task_item ledger = item("C:\\Users\\anna\\ledger.xlsx", 1, "D:\\Backup\\");
    ledger.frequency = 8;
    ledger.run_date = "12.04.2021";
    ledger.run_time = "08:00";
    h.write_task({docs, ledger}, 2);
}

bool grab(const form1_harness& h, const QString& file) {
    QApplication::processEvents();
    if (!h.window->grab().save(file)) {
        std::cerr << "cannot write " << file.toStdString() << '\n';
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::cerr << "usage: form1_screenshots <output folder>\n";
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    {
        form1_harness first;
        first.start();
        first.window->show();
        if (!QTest::qWaitForWindowExposed(first.window.get()) ||
            !grab(first, folder + QStringLiteral("/config-first-start.png"))) {
            return 1;
        }
    }
    form1_harness h;
    write_task(h);
    h.start();
    h.window->show();
    if (!QTest::qWaitForWindowExposed(h.window.get()) ||
        !grab(h, folder + QStringLiteral("/config-two-items.png"))) {
        return 1;
    }
    h.control<QToolButton>("Command1")->click();
    return grab(h, folder + QStringLiteral("/config-calendar.png")) ? 0 : 1;
}
