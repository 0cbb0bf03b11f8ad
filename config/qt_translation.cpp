/*
 * Looks through the folders in order and stops at the first with a usable translation, so one call
 * installs at most one translator.
 */
#include "config/qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace telmaris::config {

QStringList qt_translation_folders(const QString& program_folder) {
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QDir(program_folder).filePath(QStringLiteral("translations"))};
}

bool load_qt_translation(QCoreApplication& application, const QStringList& folders) {
    // The window speaks Russian whatever the system's language, and so should Qt's dialogs.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (const QString& folder : folders) {
        // The application owns the translator, which must outlive this call because installing
        // does not take ownership. One that loads nothing is deleted at once.
        auto* translator = new QTranslator(&application);
        if (translator->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            return true;
        }
        delete translator;
    }
    return false;
}

} // namespace telmaris::config
