// The item editor's rules: each runs when its control's value changes, whoever changes it.
#include "config/control_values.h"
#include "config/form1.h"
#include "config/form1_texts.h"
#include "taskstore/calendar_date.h"
#include "taskstore/run_time.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>

namespace telmaris::config {

destination_controls Form1::controls_of(const destination& d) {
    return {.keep_all = d.allcopysCheck->isChecked(),
            .add_date = d.dateCheck->isChecked(),
            .count = d.UpDown->value(),
            .count_text = task_text(d.copys->text()),
            .count_enabled = d.UpDown->isEnabled(),
            .archive = d.arcCheck->isChecked(),
            .archive_enabled = d.arc->isEnabled()};
}

// The rules' result is shown whole: the boxes and the spinner set here run no rule of their own,
// as the rules have run already.
void Form1::show_controls(const destination& d, const destination_controls& controls) {
    const QSignalBlocker keep_all(d.allcopysCheck);
    const QSignalBlocker date(d.dateCheck);
    const QSignalBlocker count(d.UpDown);
    const QSignalBlocker archive(d.arcCheck);
    d.allcopysCheck->setChecked(controls.keep_all);
    d.dateCheck->setChecked(controls.add_date);
    d.label->setEnabled(controls.count_enabled);
    d.UpDown->setEnabled(controls.count_enabled);
    d.copys->setEnabled(controls.count_enabled);
    d.UpDown->setValue(controls.count);
    if (const QString text = qt_text(controls.count_text); d.copys->text() != text) {
        d.copys->setText(text);
    }
    d.arcCheck->setChecked(controls.archive);
    d.arc->setEnabled(controls.archive_enabled);
}

void Form1::on_keep_all(const destination& d) {
    show_controls(d, after_keep_all(controls_of(d)));
}

void Form1::on_date(const destination& d) {
    show_controls(d, after_add_date(controls_of(d)));
}

void Form1::on_count(const destination& d) {
    const destination_controls controls = after_count(controls_of(d));
    show_controls(d, controls);
    // The count's rule writes its box even when the box already shows the count, as a count
    // typed there does: the cursor then stands after it.
    d.copys->setText(qt_text(controls.count_text));
}

// A count typed in the box moves the spinner, whose rule then runs; a count outside 1 to 30 is
// not taken, and the box shows the spinner's count again once it is left.
void Form1::on_count_typed(const destination& d) {
    bool number = false;
    const int value = d.copys->text().toInt(&number);
    if (number && value >= d.UpDown->minimum() && value <= d.UpDown->maximum()) {
        d.UpDown->setValue(value);
    }
}

void Form1::on_arc(const destination& d) {
    show_controls(d, after_archive(controls_of(d)));
}

void Form1::on_mode(bool scheduled) {
    for (QWidget* control : schedule_controls()) {
        control->setEnabled(scheduled);
    }
}

void Form1::on_Command1() {
    const taskstore::calendar_date today = services_.clock.today();
    QCalendarWidget* calendar = month_view();
    calendar->setSelectedDate(QDate(today.year, today.month, today.day));
    calendar->show();
    // It lies above the frames it overlaps, and takes the keyboard.
    calendar->raise();
    calendar->setFocus();
}

void Form1::on_MonthView1_date(const QDate& day) {
    date1->setText(qt_text(taskstore::date_text({day.year(), day.month(), day.day()})));
    close_calendar();
}

// The keyboard goes back to the date the calendar was opened for, not on down the window.
void Form1::close_calendar() {
    date1->setFocus();
    MonthView1->hide();
}

// A date or time the runner could never find due shows in red as it is typed, with its format.
void Form1::show_schedule_validity() {
    const auto mark = [](QLineEdit* box, bool valid, const QString& hint) {
        // Only the enabled box's colours: a disabled one stays greyed as its neighbours are.
        QPalette colours = box->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            colours.setColor(group, QPalette::Text,
                             valid ? QPalette().color(group, QPalette::Text) : QColor(Qt::red));
        }
        box->setPalette(colours);
        box->setToolTip(valid ? QString() : hint);
    };
    const QString date = date1->text();
    const QString time = time1->text();
    mark(date1, date.isEmpty() || taskstore::parse_real_date(task_text(date)).has_value(),
         run_date_hint());
    mark(time1, time.isEmpty() || taskstore::is_run_time(task_text(time)), run_time_hint());
}

void Form1::on_add_path(QLineEdit* path) {
    const QString folder = services_.dialogs.browse_folder(this, path->text());
    if (folder.isEmpty()) {
        return;
    }
    path->setText(qt_text(platform::with_trailing_separator(task_text(folder), services_.profile)));
}

} // namespace telmaris::config
