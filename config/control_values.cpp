/*
 * Moves values between task items and Qt controls, throwing before a control is touched if it
 * cannot show the value.
 */
#include "config/control_values.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>

namespace telmaris::config {

QString qt_text(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

std::string task_text(const QString& text) {
    return text.toStdString();
}

std::int16_t check_value(const QCheckBox* box) {
    return box->isChecked() ? 1 : 0;
}

void set_spinner(QSpinBox* spinner, int value) {
    // QSpinBox would silently clamp a value outside its range, and the editor would then show a
    // number the task does not hold.
    if (value < spinner->minimum() || value > spinner->maximum()) {
        throw control_value_rejected();
    }
    spinner->setValue(value);
}

void select_position(QComboBox* list, int position) {
    if (position < -1 || position >= list->count()) {
        throw control_value_rejected();
    }
    list->setCurrentIndex(position);
}

} // namespace telmaris::config
