/*
 * Asks the window's questions and shows its notices in modal Qt dialogs, which live on the stack,
 * run in exec and are turned into plain values before they go. The file and folder pickers start
 * from start_folder and end in picked, which sizes them and returns a path with native separators;
 * the message boxes pass their text through wrappable. A dismissed dialog comes back as an empty
 * value, "no" or cancel.
 */
#include "config/qt_dialogs.h"

#include "config/form1_texts.h"
#include "config/report_dialog.h"
#include "config/thinning_dialog.h"
#include "platform/profile.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

namespace telmaris::config {
namespace {

// Windows users know the picker by its drive-letter title; elsewhere it says what it is for.
QString folder_picker_title() {
    return platform::native_profile() == platform::platform_profile::windows
               ? QStringLiteral("C:\\")
               : QStringLiteral("Выбор папки");
}

// A path has no blank to wrap at, and a box as wide as the screen would still cut a deep one:
// each separator, and every so many characters of a long name, may end a line.
QString wrappable(const QString& text) {
    constexpr int longest_run = 32;
    // The zero-width space is invisible but stays in the string, so the result is for display and
    // must not be used as a path.
    const QChar may_break(0x200B);
    QString wrapped;
    int run = 0;
    for (const QChar c : text) {
        wrapped += c;
        if (c.isSpace()) {
            // The counter grows only for characters that are neither blank nor separator: a name
            // of 70 letters gets its breaks after the 32nd and the 64th.
            run = 0;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('/') || ++run >= longest_run) {
            wrapped += may_break;
            run = 0;
        }
    }
    return wrapped;
}

// Qt's own dialog (where the system offers none) cuts its columns to fixed widths, or to those
// it kept from the last one: each column follows its widest text, and the dialog opens wide
// enough for them. Set once it shows, when its views are made and their widths restored.
QString picked(QFileDialog& dialog) {
    QTimer::singleShot(0, &dialog, [&dialog] {
        const QFontMetrics metrics = dialog.fontMetrics();
        // Measured in the dialog's own font, so the size follows the user's text size; max keeps a
        // dialog that is already larger.
        dialog.resize(std::max(dialog.width(), metrics.averageCharWidth() * 120),
                      std::max(dialog.height(), metrics.height() * 28));
        for (QTreeView* view : dialog.findChildren<QTreeView*>()) {
            QHeaderView* header = view->header();
            // A stretched last section overrides the resize mode set next, so stretching is turned
            // off first.
            header->setStretchLastSection(false);
            header->setSectionResizeMode(QHeaderView::ResizeToContents);
            // The folder is read in the background: the dialog widens as its columns do,
            // within the screen, rather than scroll.
            QObject::connect(view->horizontalScrollBar(), &QScrollBar::rangeChanged, &dialog,
                             [&dialog](int /*minimum*/, int maximum) {
                                 const int screen = dialog.screen()->availableGeometry().width();
                                 // The bar's maximum is how far the columns reach beyond the view.
                                 // At 900 wide with a maximum of 150 the dialog grows to 1050, or
                                 // to 1000 on a screen that wide. Each resize may change the range
                                 // again; growth stops at a maximum of 0 or at the screen's width.
                                 if (maximum > 0 && dialog.width() < screen) {
                                     dialog.resize(std::min(dialog.width() + maximum, screen),
                                                   dialog.height());
                                 }
                             });
        }
    });
    // An empty string means that nothing was chosen.
    return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()
               ? QDir::toNativeSeparators(dialog.selectedFiles().first())
               : QString();
}

} // namespace

QString start_folder(const QString& near) {
    const QString path = QDir::fromNativeSeparators(near);
    // A relative path would be resolved against the process's current folder, which says nothing
    // about the user's files, so it is treated like an empty one.
    if (!path.isEmpty() && QDir::isAbsolutePath(path)) {
        const QFileInfo named(path);
        if (named.isDir()) {
            return named.absoluteFilePath();
        }
        // One level up is tried and no more: for a missing "/data/old/a.txt" the dialog opens in
        // "/data/old" if that exists, otherwise in the home folder.
        if (named.dir().exists()) {
            return named.absolutePath();
        }
    }
    return QDir::homePath();
}

QString qt_dialogs::open_file(QWidget* owner, const QString& near) {
    QFileDialog dialog(owner, QString(), start_folder(near));
    dialog.setFileMode(QFileDialog::ExistingFile);
    return picked(dialog);
}

QString qt_dialogs::browse_folder(QWidget* owner, const QString& near) {
    // Only folders of the file system can be chosen.
    QFileDialog dialog(owner, folder_picker_title(), start_folder(near));
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return picked(dialog);
}

// Gives two strings, the remote as listed and the folder text as typed, or an empty list, so the
// caller must check the size before reading them.
QStringList qt_dialogs::choose_remote(QWidget* owner, const QStringList& remotes,
                                      const QString& path) {
    QDialog dialog(owner);
    dialog.setWindowTitle(QStringLiteral("Удалённое хранилище"));
    auto* layout = new QVBoxLayout(&dialog);
    // Widgets made without a parent are taken over by the dialog through its layout and are
    // destroyed with it.
    layout->addWidget(new QLabel(
        QStringLiteral("Хранилище из настройки rclone (rclone config), куда делать копии:")));
    auto* list = new QListWidget;
    list->addItems(remotes);
    list->setCurrentRow(0);
    layout->addWidget(list);
    layout->addWidget(new QLabel(QStringLiteral("Папка в этом хранилище:")));
    auto* folder = new QLineEdit(path);
    layout->addWidget(folder);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    // Named here because Qt's own translation may not have been found at the start.
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(list, &QListWidget::itemDoubleClicked, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    // With no remotes there is no current row, and OK then gives the same empty list as Cancel.
    if (dialog.exec() != QDialog::Accepted || list->currentItem() == nullptr) {
        return {};
    }
    return {list->currentItem()->text(), folder->text()};
}

std::optional<report_choice> qt_dialogs::choose_report(QWidget* owner,
                                                       const report_choice& current) {
    report_dialog dialog(current, owner);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.choice();
}

// The two layers keep apart answers that look alike: an empty outer value means the dialog was
// dismissed, an empty inner one that it was accepted without a rule.
std::optional<std::optional<taskstore::thinning_rule>>
qt_dialogs::choose_thinning(QWidget* owner, const thinning_offer& offer) {
    thinning_dialog dialog(offer, owner);
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog.choice();
}

void qt_dialogs::message(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Information, window_title(), wrappable(text), QMessageBox::Ok,
                    owner);
    box.exec();
}

void qt_dialogs::warn(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Warning, window_title(), wrappable(text), QMessageBox::Ok, owner);
    box.exec();
}

bool qt_dialogs::confirm(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Question, window_title(), wrappable(text), QMessageBox::NoButton,
                    owner);
    QPushButton* yes = box.addButton(QStringLiteral("Да"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Нет"), QMessageBox::NoRole);
    // "No" is both the default and the escape button, so Enter, Escape and closing the box all
    // give false; agreeing takes a deliberate choice.
    box.setDefaultButton(no);
    box.setEscapeButton(no);
    box.exec();
    // With buttons of our own the value of exec is not a standard button, so the one clicked is
    // compared instead.
    return box.clickedButton() == yes;
}

unsaved_answer qt_dialogs::ask_unsaved(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Question, window_title(), wrappable(text), QMessageBox::NoButton,
                    owner);
    QPushButton* save = box.addButton(QStringLiteral("Сохранить"), QMessageBox::AcceptRole);
    QPushButton* discard =
        box.addButton(QStringLiteral("Не сохранять"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Отмена"), QMessageBox::RejectRole);
    // Enter saves, while Escape or closing the box cancels.
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save) {
        return unsaved_answer::save;
    }
    // Whatever is neither save nor discard counts as cancel, so changes are not given up without
    // that button.
    return box.clickedButton() == discard ? unsaved_answer::discard : unsaved_answer::cancel;
}

} // namespace telmaris::config
