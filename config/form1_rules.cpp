// The item editor's rules: each runs when its control's value changes, whoever changes it.
#include "config/control_values.h"
#include "config/form1.h"
#include "config/form1_texts.h"
#include "taskstore/calendar_date.h"
#include "taskstore/run_time.h"
#include "taskstore/calendar_date.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QSpinBox>
#include <QToolButton>

namespace telmaris::config {

// Keeping every copy needs the date in each copy's name, and makes the count meaningless.
void Form1::on_keep_all(const destination& d) {
    if (d.allcopysCheck->isChecked()) {
        d.dateCheck->setChecked(true);
        d.label->setEnabled(false);
        d.UpDown->setEnabled(false);
        d.copys->setEnabled(false);
        d.UpDown->setValue(1);
        d.copys->setText(QStringLiteral("1"));
    } else {
        d.copys->setEnabled(true);
        d.label->setEnabled(true);
        d.UpDown->setEnabled(true);
    }
}

void Form1::on_date(const destination& d) {
    if (!d.dateCheck->isChecked() && d.allcopysCheck->isChecked()) {
        d.allcopysCheck->setChecked(false);
    }
}

// More than one copy kept under one name would overwrite itself: the date tells them apart.
void Form1::on_count(const destination& d) {
    const int value = d.UpDown->value();
    d.copys->setText(QString::number(value));
    if (value > 1) {
        d.dateCheck->setChecked(true);
    }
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
    d.arc->setEnabled(d.arcCheck->isChecked());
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
    MonthView1->hide();
}

// A date or time the runner could never find due shows in red as it is typed, with its format.
void Form1::show_schedule_validity() {
    const auto mark = [](QLineEdit* box, bool valid, const QString& hint) {
        QPalette colours = box->palette();
        colours.setColor(QPalette::Text, valid ? QPalette().color(QPalette::Text) : Qt::red);
        box->setPalette(colours);
        box->setToolTip(valid ? QString() : hint);
    };
    const QString date = date1->text();
    const QString time = time1->text();
    mark(date1, date.isEmpty() || taskstore::parse_real_date(task_text(date)).has_value(), run_date_hint());
    mark(time1, time.isEmpty() || taskstore::is_run_time(task_text(time)), run_time_hint());
}

void Form1::on_add_path(QLineEdit* path) {
    const QString folder = services_.dialogs.browse_folder(this);
    if (folder.isEmpty()) {
        return;
    }
    path->setText(qt_text(platform::with_trailing_separator(task_text(folder), services_.profile)));
}

} // namespace telmaris::config
