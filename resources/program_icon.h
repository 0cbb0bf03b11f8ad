#pragma once

#include <QIcon>

namespace telmaris {

/// Our own icon at every size it was rendered at, for the windows and the tray; its pictures are
/// decoded only once it is first drawn.
QIcon program_icon();

} // namespace telmaris
