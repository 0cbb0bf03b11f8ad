/*
 * Lets the user switch thinning on, set four counts and see at once what happens to the recorded
 * copies. Every change of the checkbox or a count runs show_preview(), which reads the rule
 * through choice(), the same method that gives the caller the result. The preview therefore judges
 * by exactly the rule that would be returned.
 */
#include "config/thinning_dialog.h"

#include "config/control_values.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace telmaris::config {

thinning_dialog::thinning_dialog(const thinning_offer& offer, QWidget* owner)
    : QDialog(owner), copies_(offer.copies),
      thin_(new QCheckBox(QStringLiteral("Прореживать копии по возрасту"))),
      preview_(new QListWidget) {
    setWindowTitle(QStringLiteral("Прореживание копий"));
    setObjectName(QStringLiteral("thinning_dialog"));
    thin_->setObjectName(QStringLiteral("thin"));
    preview_->setObjectName(QStringLiteral("preview"));
    auto* layout = new QVBoxLayout(this);
    auto* about = new QLabel(QStringLiteral(
        "Остаётся самая новая копия каждого из последних дней, недель, месяцев и лет; "
        "остальные копии удаляются после следующей удачной копии. Количество хранимых копий "
        "тогда не действует."));
    about->setWordWrap(true);
    layout->addWidget(about);
    thin_->setChecked(offer.rule.has_value());
    layout->addWidget(thin_);
    auto* form = new QFormLayout;
    // Without a rule the boxes start at 7, 4, 12 and 2, but the checkbox stays off, so choice()
    // returns nothing until it is ticked.
    const taskstore::thinning_rule rule =
        offer.rule.value_or(taskstore::thinning_rule{7, 4, 12, 2});
    // The order days, weeks, months, years is shared with the names, the captions and the indexes
    // that choice() reads; change them together.
    const std::array<int, 4> values{rule.days, rule.weeks, rule.months, rule.years};
    const std::array<const char*, 4> names{"days", "weeks", "months", "years"};
    const std::array<QString, 4> captions{QStringLiteral("Дней:"), QStringLiteral("Недель:"),
                                          QStringLiteral("Месяцев:"), QStringLiteral("Лет:")};
    for (std::size_t k = 0; k < counts_.size(); ++k) {
        counts_[k] = new QSpinBox;
        counts_[k]->setObjectName(QString::fromLatin1(names[k]));
        counts_[k]->setRange(0, 9999);
        counts_[k]->setValue(values[k]);
        form->addRow(captions[k], counts_[k]);
        // Connected after setValue on purpose: show_preview() touches all four boxes, and while
        // the first is being filled the other three pointers are still null.
        connect(counts_[k], &QSpinBox::valueChanged, this, [this] { show_preview(); });
    }
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Какие копии останутся:")));
    preview_->setMinimumWidth(preview_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 50);
    layout->addWidget(preview_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(thin_, &QCheckBox::toggled, this, [this] { show_preview(); });
    // The initial values were set before the signals were connected, so the first preview has to
    // be asked for here.
    show_preview();
}

std::optional<taskstore::thinning_rule> thinning_dialog::choice() const {
    if (!thin_->isChecked()) {
        return std::nullopt;
    }
    return taskstore::thinning_rule{counts_[0]->value(), counts_[1]->value(), counts_[2]->value(),
                                    counts_[3]->value()};
}

void thinning_dialog::show_preview() {
    // Disabled boxes keep their numbers, so ticking the checkbox again brings the same rule back.
    for (QSpinBox* count : counts_) {
        count->setEnabled(thin_->isChecked());
    }
    preview_->clear();
    const std::optional<taskstore::thinning_rule> rule = choice();
    if (!rule) {
        preview_->addItem(QStringLiteral("Копии хранятся по количеству"));
        return;
    }
    // No return is needed here: with no copies the loop below adds nothing, and this line stands
    // alone.
    if (copies_.empty()) {
        preview_->addItem(QStringLiteral("Записанных копий пока нет"));
    }
    for (const std::string& line : thinning_preview(copies_, *rule)) {
        preview_->addItem(qt_text(line));
    }
}

} // namespace telmaris::config
