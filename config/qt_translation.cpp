#include "config/qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtGlobal>

namespace telmaris::config {
namespace {

// Qt 6 asks for a file's type ("Folder", "File", "Drive") in a context its Russian catalogue
// does not have yet; the catalogue holds the same words under the file dialog's context.
class file_type_words final : public QTranslator {
public:
    file_type_words(const QTranslator& catalogue, QObject* parent)
        : QTranslator(parent), catalogue_(catalogue) {}

    QString translate(const char* context, const char* source, const char* disambiguation,
                      int n) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) {
            return {};
        }
        return catalogue_.translate("QFileDialog", source, disambiguation, n);
    }
    bool isEmpty() const override { return false; }

private:
    const QTranslator& catalogue_;
};

} // namespace

QStringList qt_translation_folders(const QString& program_folder) {
    return {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
            QDir(program_folder).filePath(QStringLiteral("translations"))};
}

bool load_qt_translation(QCoreApplication& application, const QStringList& folders) {
    // The window speaks Russian whatever the system's language, and so should Qt's dialogs.
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    for (const QString& folder : folders) {
        auto* translator = new QTranslator(&application);
        if (translator->load(russian, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            QCoreApplication::installTranslator(new file_type_words(*translator, translator));
            return true;
        }
        delete translator;
    }
    return false;
}

} // namespace telmaris::config
