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
    /// The path each file or folder dialog was asked to open near, in order.
    QStringList nears;

    QString open_file(QWidget*, const QString& near) override {
        ++files_asked;
        nears.append(near);
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QString browse_folder(QWidget*, const QString& near) override {
        ++folders_asked;
        nears.append(near);
        return folders.isEmpty() ? QString() : folders.takeFirst();
    }
    /// The answers of the remote dialog, {remote, path} each, and the remotes it was offered.
    QList<QStringList> remote_choices;
    QList<QStringList> remotes_offered;
    QStringList choose_remote(QWidget*, const QStringList& remotes, const QString&) override {
        remotes_offered.append(remotes);
        return remote_choices.isEmpty() ? QStringList() : remote_choices.takeFirst();
    }
    /// The answers to "Сообщать о копиях по адресу…", in turn; none cancels. What it was
    /// shown is kept.
    QList<std::optional<config::report_choice>> report_choices;
    QList<config::report_choice> reports_offered;
    std::optional<config::report_choice>
    choose_report(QWidget*, const config::report_choice& current) override {
        reports_offered.append(current);
        return report_choices.isEmpty() ? std::nullopt : report_choices.takeFirst();
    }
    /// The answers to "Прореживать…", in turn; none cancels. What it was offered is kept.
    QList<std::optional<std::optional<taskstore::thinning_rule>>> thinning_choices;
    QList<config::thinning_offer> thinning_offered;
    std::optional<std::optional<taskstore::thinning_rule>>
    choose_thinning(QWidget*, const config::thinning_offer& offer) override {
        thinning_offered.append(offer);
        return thinning_choices.isEmpty() ? std::nullopt : thinning_choices.takeFirst();
    }
    void message(QWidget*, const QString& text) override { messages.append(text); }
    /// A warning is a message too, also kept apart to tell it from the rest.
    QStringList warnings;
    void warn(QWidget*, const QString& text) override {
        messages.append(text);
        warnings.append(text);
    }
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
