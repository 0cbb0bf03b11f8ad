#include "config/qt_dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace telmaris::config {

QString qt_dialogs::open_file(QWidget* owner) {
    return QDir::toNativeSeparators(QFileDialog::getOpenFileName(owner));
}

QString qt_dialogs::browse_folder(QWidget* owner) {
    // The picker's instruction text; only folders of the file system can be chosen.
    const QString folder = QFileDialog::getExistingDirectory(owner, QStringLiteral("C:\\"),
                                                             QString(), QFileDialog::ShowDirsOnly);
    return QDir::toNativeSeparators(folder);
}

void qt_dialogs::message(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, QCoreApplication::applicationName(), text, QMessageBox::Ok,
                    owner);
    box.exec();
}

} // namespace telmaris::config
