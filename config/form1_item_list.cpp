// The item list: adding, selecting, deleting, saving and running the selected item now.
#include "config/control_values.h"
#include "config/form1.h"
#include "config/run_now.h"
#include "platform/file_ops.h"
#include "taskstore/shared_save.h"
#include "taskstore/task_file_names.h"
#include "taskstore/task_files.h"
#include "taskstore/task_lock.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>
#include <algorithm>

namespace telmaris::config {
namespace {

QString no_items_text() {
    return QStringLiteral("Нет заданий");
}

QString save_failed_text(const std::vector<std::string>& files) {
    QStringList names;
    for (const std::string& file : files) {
        names.append(qt_text(file));
    }
    const QString lead = files.size() == 1 ? QStringLiteral("Не удалось сохранить файл: ")
                                           : QStringLiteral("Не удалось сохранить файлы: ");
    return lead + names.join(QStringLiteral(", "));
}

} // namespace

// Selecting an entry runs the selection rule through the list's signal; a failure there is
// the failure of the handler that selected it.
void Form1::select_entry(int row) {
    selection_failure_ = nullptr;
    spisok->setCurrentRow(row);
    if (std::exception_ptr failure = std::exchange(selection_failure_, nullptr)) {
        std::rethrow_exception(failure);
    }
}

void Form1::show_selected_item() {
    if (table_.kolvo == 0) {
        return;
    }
    const int i = spisok->currentRow() + 1;
    taskstore::task_item& item = table_.item(i);
    path1->setText(qt_text(item.dest1));
    path2->setText(qt_text(item.dest2));
    dateCheck1->setChecked(item.add_date1 == 1);
    dateCheck2->setChecked(item.add_date2 == 1);
    arc1->setText(qt_text(item.arc_cmd1));
    arc2->setText(qt_text(item.arc_cmd2));
    arcCheck1->setChecked(item.arc_on1 == 1);
    arcCheck2->setChecked(item.arc_on2 == 1);
    select_position(chastotaCombo2, item.frequency);
    date1->setText(qt_text(item.run_date));
    time1->setText(qt_text(item.run_time));
    allcopysCheck1->setChecked(item.keep_all1 == 1);
    allcopysCheck2->setChecked(item.keep_all2 == 1);
    settle_keep_counts(item);
    copys1->setText(QString::number(item.keep1));
    copys2->setText(QString::number(item.keep2));
    set_spinner(UpDown1, item.keep1);
    set_spinner(UpDown2, item.keep2);
}

editor_values Form1::editor() const {
    editor_values values;
    values.dest1 = task_text(path1->text());
    values.dest2 = task_text(path2->text());
    values.add_date1 = check_value(dateCheck1);
    values.add_date2 = check_value(dateCheck2);
    values.arc_cmd1 = task_text(arc1->text());
    values.arc_cmd2 = task_text(arc2->text());
    values.arc_on1 = check_value(arcCheck1);
    values.arc_on2 = check_value(arcCheck2);
    values.frequency = static_cast<std::int16_t>(chastotaCombo2->currentIndex());
    values.run_date = task_text(date1->text());
    values.run_time = task_text(time1->text());
    values.keep_all1 = check_value(allcopysCheck1);
    values.keep_all2 = check_value(allcopysCheck2);
    values.keep1 = static_cast<std::int16_t>(UpDown1->value());
    values.keep2 = static_cast<std::int16_t>(UpDown2->value());
    return values;
}

void Form1::on_add(std::int16_t kind) {
    if (table_.kolvo >= taskstore::max_items) {
        services_.dialogs.message(this,
                                  QStringLiteral("В задании уже 30 путей: больше добавить нельзя"));
        return;
    }
    // The editor's values go into the last item, whichever item it shows.
    if (table_.kolvo != 0) {
        taskstore::task_item& last = table_.item(table_.kolvo);
        store_editor(last, editor());
        const QListWidgetItem* last_entry = spisok->item(spisok->count() - 1);
        last.source = last_entry != nullptr ? task_text(last_entry->text()) : std::string();
    }
    const QString chosen =
        kind == 1 ? services_.dialogs.open_file(this) : services_.dialogs.browse_folder(this);
    if (chosen.isEmpty()) {
        return;
    }
    if (table_.kolvo == 1) {
        if (modeOption1->isChecked()) {
            modeOption2->setEnabled(false);
        }
        if (modeOption2->isChecked()) {
            modeOption1->setEnabled(false);
        }
    }
    add_item(table_, task_text(chosen), kind);
    origins_.added(table_.kolvo);
    spisok->addItem(chosen);
    select_entry(spisok->count() - 1);
}

void Form1::on_del() {
    if (table_.kolvo == 0) {
        services_.dialogs.message(this, no_items_text());
        return;
    }
    const int j = spisok->currentRow();
    if (j < 0) {
        return;
    }
    {
        // Removing the entry is not a selection; the list is left with none selected.
        const QSignalBlocker quiet(spisok);
        delete spisok->takeItem(j);
        spisok->setCurrentRow(-1);
    }
    origins_.deleted(j + 1, table_.kolvo);
    delete_item(table_, j + 1);
    if (table_.kolvo == 0) {
        modeOption1->setEnabled(true);
        modeOption2->setEnabled(true);
    } else {
        select_entry(0);
    }
    if (table_.kolvo == 1) {
        modeOption1->setEnabled(true);
        modeOption2->setEnabled(true);
    }
    if (table_.kolvo == 0) {
        const auto lock = taskstore::lock_task_files(services_.program_folder);
        platform::delete_file(services_.program_folder / taskstore::ledger_file_name);
    }
}

void Form1::on_save_task() {
    if (table_.kolvo != 0) {
        const int i = spisok->currentRow() + 1;
        if (i >= 1 && i <= table_.kolvo) {
            store_editor(table_.item(i), editor());
        }
        table_.invisible = show1->isChecked() ? 1 : 0;
        table_.mode = modeOption1->isChecked() ? 1 : 2;
    }
    const taskstore::write_report report =
        taskstore::save_task_shared(services_.program_folder, table_, baseline_, origins_);
    if (std::find(report.failed_files.begin(), report.failed_files.end(),
                  taskstore::task_file_name) == report.failed_files.end()) {
        baseline_ = table_;
        origins_.reset(table_.kolvo);
    }
    // The save may have taken in a run date Monitor moved on; the editor shows it from now on.
    if (const int i = spisok->currentRow() + 1; i >= 1 && i <= table_.kolvo) {
        date1->setText(qt_text(table_.item(i).run_date));
    }
    if (!report.ok()) {
        services_.dialogs.message(this, save_failed_text(report.failed_files));
    }
}

void Form1::on_Copy_now() {
    if (table_.kolvo == 0) {
        services_.dialogs.message(this, no_items_text());
        return;
    }
    const int j = spisok->currentRow() + 1;
    if (j < 1 || j > table_.kolvo) {
        return;
    }
    // Ended jobs are let go; the running ones are held until they end.
    std::erase_if(started_jobs_, [](const std::unique_ptr<platform::job>& job) {
        return job->poll() != platform::job_state::running;
    });
    for (std::unique_ptr<platform::job>& job : run_item_now(table_.item(j), services_.clock.today(),
                                                            services_.profile, services_.starter)) {
        started_jobs_.push_back(std::move(job));
    }
}

} // namespace telmaris::config
