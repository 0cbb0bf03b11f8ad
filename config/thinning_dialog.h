#pragma once

#include "config/dialogs.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QListWidget;
class QSpinBox;

namespace telmaris::config {

/// "Прореживание копий": whether a destination's dated copies are thinned by age, how many days,
/// weeks, months and years keep their newest copy, and which recorded copies the rule as typed
/// would keep or delete.
class thinning_dialog final : public QDialog {
public:
    explicit thinning_dialog(const thinning_offer& offer, QWidget* owner = nullptr);

    /// The rule chosen; nothing when thinning is off.
    std::optional<taskstore::thinning_rule> choice() const;

private:
    void show_preview();

    std::vector<recorded_copy> copies_;
    QCheckBox* thin_;
    std::array<QSpinBox*, 4> counts_{};
    QListWidget* preview_;
};

} // namespace telmaris::config
