/*
 * Chooses the Qt application class by whether anything is shown; argc and argv must outlive the
 * object returned.
 */
#include "monitor/application.h"

#include <QApplication>
#include <QCoreApplication>

namespace telmaris::monitor {

std::unique_ptr<QCoreApplication> make_application(int& argc, char** argv, bool shows_nothing) {
    if (shows_nothing) {
        return std::make_unique<QCoreApplication>(argc, argv);
    }
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace telmaris::monitor
