#pragma once

#include <QIcon>

namespace telmaris::monitor {

/// The program's own icon, for the window, the tray and its notifications alike.
QIcon program_icon();

} // namespace telmaris::monitor
