#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace telmaris::config {

/// Where Qt's Russian translation is looked for: the system's Qt first, then the
/// `translations` folder beside the program, where the install puts a copy.
QStringList qt_translation_folders(const QString& program_folder);

/// Installs Qt's own Russian texts (its dialogs' buttons and captions) from the first of
/// `folders` that has them; false when none has.
bool load_qt_translation(QCoreApplication& application, const QStringList& folders);

} // namespace telmaris::config
