/*
 * Lets the user edit the report address and the choice about starts, and try the address out
 * before accepting it. The dialog opens on the values it is given and stores nothing: its caller
 * reads them back through choice(). "ОК" and "Проверить" share one address test, and one label
 * under the field shows both its refusal and the answer to a test report.
 */
#include "config/report_dialog.h"

#include "config/control_values.h"
#include "config/report_check.h"
#include "taskstore/report_address.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace telmaris::config {

// The widgets are made without a parent; the dialog becomes their parent, and so deletes them,
// once its layout holds them.
report_dialog::report_dialog(const report_choice& current, QWidget* owner)
    : QDialog(owner), address_(new QLineEdit(current.url)),
      start_(new QCheckBox(QStringLiteral("Сообщать и о начале копирования"))),
      check_(new QPushButton(QStringLiteral("Проверить"))), answer_(new QLabel) {
    setWindowTitle(QStringLiteral("Сообщать о копиях по адресу"));
    setObjectName(QStringLiteral("report_dialog"));
    address_->setObjectName(QStringLiteral("address"));
    start_->setObjectName(QStringLiteral("start"));
    check_->setObjectName(QStringLiteral("check"));
    answer_->setObjectName(QStringLiteral("answer"));
    auto* layout = new QVBoxLayout(this);
    auto* about = new QLabel(QStringLiteral(
        "После каждого копирования монитор отправит его итог по этому адресу (http:// или "
        "https://), а при ошибке — на адрес с /fail. Так сервис оповещений заметит и сбой, и "
        "молчание компьютера. Пустой адрес — не сообщать."));
    about->setWordWrap(true);
    layout->addWidget(about);
    address_->setPlaceholderText(QStringLiteral("https://…"));
    // Room for sixty letters in the field's own font, so the width follows the user's font size.
    address_->setMinimumWidth(address_->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 60);
    layout->addWidget(address_);
    start_->setChecked(current.start);
    layout->addWidget(start_);
    auto* check_row = new QHBoxLayout;
    check_row->addWidget(check_);
    answer_->setWordWrap(true);
    answer_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    check_row->addWidget(answer_, 1);
    layout->addLayout(check_row);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    // accept is virtual, so this reaches the override below, which can keep the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    connect(check_, &QPushButton::clicked, this, [this] { check(); });
}

report_choice report_dialog::choice() const {
    return {address_->text().trimmed(), start_->isChecked()};
}

// An empty address passes, since it means no reporting; check() therefore turns it away before it
// calls this.
bool report_dialog::address_usable() {
    const QString address = address_->text().trimmed();
    if (address.isEmpty() || taskstore::valid_report_url(task_text(address))) {
        return true;
    }
    answer_->setText(QStringLiteral("Этот адрес нельзя использовать: нужен адрес, который "
                                    "начинается с http:// или https://, без пробелов."));
    return false;
}

void report_dialog::accept() {
    if (address_usable()) {
        QDialog::accept();
    }
}

void report_dialog::check() {
    if (address_->text().trimmed().isEmpty()) {
        answer_->setText(QStringLiteral("Введите адрес, чтобы его проверить."));
        return;
    }
    if (!address_usable()) {
        return;
    }
    // Disabled until the answer comes, so that one test runs at a time and a late answer cannot
    // replace a newer one.
    check_->setEnabled(false);
    answer_->setText(QStringLiteral("Отправляется проверочный отчёт…"));
    // The callback may use the dialog's widgets because it is called only while the owner, this
    // dialog, still exists.
    send_test_report(this, task_text(address_->text().trimmed()), [this](const QString& told) {
        answer_->setText(told);
        check_->setEnabled(true);
    });
}

} // namespace telmaris::config
