// The item editor's rules: each runs when its control's value changes, whoever changes it.
#include "config/control_values.h"
#include "config/form1.h"
#include "taskstore/calendar_date.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLabel>
#include <QLineEdit>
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
    // It lies above the frames it overlaps.
    calendar->raise();
}

void Form1::on_MonthView1_date(const QDate& day) {
    date1->setText(qt_text(taskstore::date_text({day.year(), day.month(), day.day()})));
    MonthView1->hide();
}

void Form1::on_add_path(QLineEdit* path) {
    const QString folder = services_.dialogs.browse_folder(this);
    if (folder.isEmpty()) {
        return;
    }
    path->setText(qt_text(platform::with_trailing_separator(task_text(folder), services_.profile)));
}

} // namespace telmaris::config
