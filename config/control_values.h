#pragma once

#include <QString>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QSpinBox;

// Task values in and out of the editor's controls. A control refuses a value it cannot show,
// as a task file written by hand may hold one; the refusal is a control_value_rejected.
namespace telmaris::config {

struct control_value_rejected : std::exception {
    const char* what() const noexcept override { return "a control cannot show this value"; }
};

QString qt_text(const std::string& utf8);
std::string task_text(const QString& text);

/// 1 when ticked, else 0.
std::int16_t check_value(const QCheckBox* box);

/// Sets the spinner, whose rule then runs when the value changed; throws control_value_rejected
/// for a value outside its range.
void set_spinner(QSpinBox* spinner, int value);

/// Selects `position` of the list, -1 for none; throws control_value_rejected for a position
/// the list does not have.
void select_position(QComboBox* list, int position);

} // namespace telmaris::config
