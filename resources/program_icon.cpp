/*
 * Gathers the matching pictures from the compiled-in resources into one icon, which stays null
 * when none matches.
 */
#include "resources/program_icon.h"

#include <QDir>
#include <QString>

namespace telmaris {

QIcon program_icon() {
    QIcon icon;
    const QDir pictures(QStringLiteral(":/telmaris"));
    for (const QString& name : pictures.entryList({QStringLiteral("telmaris-*.png")})) {
        icon.addFile(pictures.filePath(name));
    }
    return icon;
}

} // namespace telmaris
