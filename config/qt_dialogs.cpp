#include "config/qt_dialogs.h"

#include "config/form1_texts.h"
#include "platform/profile.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace telmaris::config {
namespace {

// Windows users know the picker by its drive-letter title; elsewhere it says what it is for.
QString folder_picker_title() {
    return platform::native_profile() == platform::platform_profile::windows
               ? QStringLiteral("C:\\")
               : QStringLiteral("Выбор папки");
}

} // namespace

QString start_folder(const QString& near) {
    const QString path = QDir::fromNativeSeparators(near);
    if (!path.isEmpty() && QDir::isAbsolutePath(path)) {
        const QFileInfo named(path);
        if (named.isDir()) {
            return named.absoluteFilePath();
        }
        if (named.dir().exists()) {
            return named.absolutePath();
        }
    }
    return QDir::homePath();
}

QString qt_dialogs::open_file(QWidget* owner, const QString& near) {
    return QDir::toNativeSeparators(
        QFileDialog::getOpenFileName(owner, QString(), start_folder(near)));
}

QString qt_dialogs::browse_folder(QWidget* owner, const QString& near) {
    // Only folders of the file system can be chosen.
    const QString folder = QFileDialog::getExistingDirectory(
        owner, folder_picker_title(), start_folder(near), QFileDialog::ShowDirsOnly);
    return QDir::toNativeSeparators(folder);
}

void qt_dialogs::message(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::NoIcon, window_title(), text, QMessageBox::Ok, owner);
    box.exec();
}

bool qt_dialogs::confirm(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Question, window_title(), text, QMessageBox::NoButton, owner);
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes;
}

unsaved_answer qt_dialogs::ask_unsaved(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Question, window_title(), text, QMessageBox::NoButton, owner);
    QPushButton* save = box.addButton(QStringLiteral("Сохранить"), QMessageBox::AcceptRole);
    QPushButton* discard =
        box.addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) {
        return unsaved_answer::save;
    }
    return box.clickedButton() == discard ? unsaved_answer::discard : unsaved_answer::cancel;
}

} // namespace telmaris::config
