#include "monitor/application.h"

#include <QApplication>

namespace telmaris::monitor {

std::unique_ptr<QCoreApplication> make_application(int& argc, char** argv, bool /*shows_nothing*/) {
    // A hidden Monitor's notices are balloons of a tray icon of their own.
    return std::make_unique<QApplication>(argc, argv);
}

} // namespace telmaris::monitor
