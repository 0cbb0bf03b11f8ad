#pragma once

#include <memory>

class QCoreApplication;

namespace telmaris::monitor {

/// Monitor's application object. A run that shows nothing gets one without a display where the
/// system allows: on Linux its notices go through D-Bus, so it connects to no X server; on
/// Windows they are tray balloons, which need the widgets' application all the same.
std::unique_ptr<QCoreApplication> make_application(int& argc, char** argv, bool shows_nothing);

} // namespace telmaris::monitor
