#pragma once

#include "config/dialogs.h"

namespace telmaris::config {

/// The platform's own dialogs, modal to their owner.
class qt_dialogs final : public dialogs {
public:
    QString open_file(QWidget* owner) override;
    QString browse_folder(QWidget* owner) override;
    void message(QWidget* owner, const QString& text) override;
    bool confirm(QWidget* owner, const QString& text) override;
    unsaved_answer ask_unsaved(QWidget* owner, const QString& text) override;
};

} // namespace telmaris::config
