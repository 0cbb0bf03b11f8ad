#pragma once

#include <QIcon>

namespace telmaris {

/// Our own icon at every size it was rendered at, for the windows and the tray.
QIcon program_icon();

} // namespace telmaris
