#pragma once

#include "config/thinning_preview.h"
#include "taskstore/thinning.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class QWidget;

namespace telmaris::config {

/// Where Monitor reports its runs, as the "Сообщать о копиях по адресу" dialog edits it: an
/// empty address for none.
struct report_choice {
    QString url;
    bool start = false;
    bool operator==(const report_choice&) const = default;
};

/// What "Прореживать…" is shown: the destination's rule now (nothing: kept by count) and its
/// recorded copies, for the preview.
struct thinning_offer {
    std::optional<taskstore::thinning_rule> rule;
    std::vector<recorded_copy> copies;
};

/// How the user answers the question about unsaved changes.
enum class unsaved_answer { save, discard, cancel };

/// The dialogs the editor asks the user through; tests answer them in its place.
class dialogs {
public:
    virtual ~dialogs() = default;
    /// The full path of one chosen file, or empty text when the user cancels. The dialog opens
    /// in the folder `near` names or lies in, when that exists, else in the user's home folder.
    virtual QString open_file(QWidget* owner, const QString& near) = 0;
    /// The path of one chosen folder, or empty text when the user cancels; opens as open_file.
    virtual QString browse_folder(QWidget* owner, const QString& near) = 0;
    /// "Удалённое хранилище…": one of `remotes` chosen and a path on it typed, as
    /// {remote, path}; an empty list when the user cancels. `path` is offered at first.
    virtual QStringList choose_remote(QWidget* owner, const QStringList& remotes,
                                      const QString& path) = 0;
    /// "Сообщать о копиях по адресу…": the address and whether starts are reported too, with a
    /// test report on request; nothing when the user cancels.
    virtual std::optional<report_choice> choose_report(QWidget* owner,
                                                       const report_choice& current) = 0;
    /// "Прореживать…": the rule chosen, or an empty one to keep copies by count again; nothing
    /// when the user cancels.
    virtual std::optional<std::optional<taskstore::thinning_rule>>
    choose_thinning(QWidget* owner, const thinning_offer& offer) = 0;
    /// Shows `text` with only an OK button and returns once it is closed.
    virtual void message(QWidget* owner, const QString& text) = 0;
    /// As message, for a failure or a refusal: marked as a warning.
    virtual void warn(QWidget* owner, const QString& text) = 0;
    /// Asks `text` with "Да" and "Нет"; true for "Да". "Нет" is the default.
    virtual bool confirm(QWidget* owner, const QString& text) = 0;
    /// Asks `text` with "Сохранить", "Не сохранять" and "Отмена".
    virtual unsaved_answer ask_unsaved(QWidget* owner, const QString& text) = 0;
};

} // namespace telmaris::config
