#pragma once

#include "config/dialogs.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace telmaris::config {

/// "Сообщать о копиях по адресу": the address Monitor reports each run to, whether starts are
/// reported too, and "Проверить", which sends one test report in the background and says what
/// came back. An address that cannot be reported to is refused at "ОК", said why.
class report_dialog final : public QDialog {
public:
    explicit report_dialog(const report_choice& current, QWidget* owner = nullptr);

    report_choice choice() const;

    void accept() override;

private:
    void check();
    /// Whether the address typed can be used; when not, says why under it.
    bool address_usable();

    QLineEdit* address_;
    QCheckBox* start_;
    QPushButton* check_;
    QLabel* answer_;
};

} // namespace telmaris::config
