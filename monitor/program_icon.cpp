/*
 * Builds the icon afresh on each call from XPM data compiled in.
 */
#include "monitor/program_icon.h"

#include "resources/telmaris.xpm"

#include <QPixmap>

namespace telmaris::monitor {

QIcon program_icon() {
    return QIcon(QPixmap(telmaris_xpm));
}

} // namespace telmaris::monitor
