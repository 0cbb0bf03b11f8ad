#pragma once

#include <QString>

class QWidget;

namespace telmaris::config {

/// The dialogs the editor asks the user through; tests answer them in its place.
class dialogs {
public:
    virtual ~dialogs() = default;
    /// The full path of one chosen file, or empty text when the user cancels.
    virtual QString open_file(QWidget* owner) = 0;
    /// The path of one chosen folder, or empty text when the user cancels.
    virtual QString browse_folder(QWidget* owner) = 0;
    /// Shows `text` with only an OK button and returns once it is closed.
    virtual void message(QWidget* owner, const QString& text) = 0;
};

} // namespace telmaris::config
