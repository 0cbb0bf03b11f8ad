#pragma once

#include "config/dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace telmaris::test {

/// Answers the editor's dialogs from queues the test fills. An empty queue answers a file or
/// folder dialog with a cancel, a yes-or-no question with yes (a user who goes on) and the
/// question about unsaved changes with "Отмена" (a user who keeps the window).
class fake_dialogs final : public config::dialogs {
public:
    QStringList files;
    QStringList folders;
    QList<bool> confirmations;
    QList<config::unsaved_answer> unsaved_answers;
    QStringList messages;
    QStringList questions;
    int files_asked = 0;
    int folders_asked = 0;

    QString open_file(QWidget*) override {
        ++files_asked;
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QString browse_folder(QWidget*) override {
        ++folders_asked;
        return folders.isEmpty() ? QString() : folders.takeFirst();
    }
    void message(QWidget*, const QString& text) override { messages.append(text); }
    bool confirm(QWidget*, const QString& text) override {
        questions.append(text);
        return confirmations.isEmpty() || confirmations.takeFirst();
    }
    config::unsaved_answer ask_unsaved(QWidget*, const QString& text) override {
        questions.append(text);
        return unsaved_answers.isEmpty() ? config::unsaved_answer::cancel
                                         : unsaved_answers.takeFirst();
    }
};

} // namespace telmaris::test
