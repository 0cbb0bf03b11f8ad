#pragma once

#include "config/dialogs.h"

namespace telmaris::config {

/// Where a file dialog opens for `near`: the folder it names, or the folder holding it, when
/// that exists; the user's home folder otherwise.
QString start_folder(const QString& near);

/// The platform's own dialogs, modal to their owner.
class qt_dialogs final : public dialogs {
public:
    QString open_file(QWidget* owner, const QString& near) override;
    QString browse_folder(QWidget* owner, const QString& near) override;
    QStringList choose_remote(QWidget* owner, const QStringList& remotes,
                              const QString& path) override;
    std::optional<report_choice> choose_report(QWidget* owner,
                                               const report_choice& current) override;
    std::optional<std::optional<taskstore::thinning_rule>>
    choose_thinning(QWidget* owner, const thinning_offer& offer) override;
    void message(QWidget* owner, const QString& text) override;
    void warn(QWidget* owner, const QString& text) override;
    bool confirm(QWidget* owner, const QString& text) override;
    unsaved_answer ask_unsaved(QWidget* owner, const QString& text) override;
};

} // namespace telmaris::config
