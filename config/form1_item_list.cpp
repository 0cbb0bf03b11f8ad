// The item list: adding, selecting, deleting, saving and running the selected item now.
#include "config/control_values.h"
#include "config/form1.h"
#include "config/form1_texts.h"
#include "resources/twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStringList>
#include <QTimer>
#include <algorithm>
#include <utility>

namespace telmaris::config {
// Selecting an entry runs the selection rule through the list's signal; a failure there is
// the failure of the handler that selected it.
void Form1::select_entry(int row) {
    // Cleared first, so that a failure kept from an earlier selection is not thrown here. Qt emits
    // nothing when the row is already current, and then nothing is refilled.
    selection_failure_ = nullptr;
    spisok->setCurrentRow(row);
    if (std::exception_ptr failure = std::exchange(selection_failure_, nullptr)) {
        std::rethrow_exception(failure);
    }
}

// Loads the editor from the model in two steps: the fields are filled with showing_ set, then
// on_editor_changed() runs once with it restored and hands the whole editor back to the model.
void Form1::show_selected_item() {
    if (model_.item_count() == 0) {
        return;
    }
    {
        // Without this flag, a change signal from a half-filled editor could write a mix of the
        // new item's first fields and the previous item's remaining ones. The rollback also
        // restores it when something throws.
        const QScopedValueRollback<bool> showing(showing_, true);
        // Rows count from 0 and items from 1: row 2 is item 3.
        const editor_values item = model_.select(spisok->currentRow() + 1);
        const auto& [one, two] = destinations_;
        one.path->setText(qt_text(item.dest1));
        two.path->setText(qt_text(item.dest2));
        one.dateCheck->setChecked(item.add_date1 == 1);
        two.dateCheck->setChecked(item.add_date2 == 1);
        one.arc->setText(qt_text(item.arc_cmd1));
        two.arc->setText(qt_text(item.arc_cmd2));
        one.arcCheck->setChecked(item.arc_on1 == 1);
        two.arcCheck->setChecked(item.arc_on2 == 1);
        select_position(chastotaCombo2, item.frequency);
        date1->setText(qt_text(item.run_date));
        time1->setText(qt_text(item.run_time));
        one.allcopysCheck->setChecked(item.keep_all1 == 1);
        two.allcopysCheck->setChecked(item.keep_all2 == 1);
        one.copys->setText(QString::number(item.keep1));
        two.copys->setText(QString::number(item.keep2));
        set_spinner(one.UpDown, item.keep1);
        set_spinner(two.UpDown, item.keep2);
    }
    // What the rules changed while the item was shown is the editor's now.
    on_editor_changed();
    show_copy_status();
}

void Form1::show_copy_status() {
    if (model_.follow_running_copies()) {
        progress_watch_->start();
    } else {
        progress_watch_->stop();
    }
    const last_copies_view view = model_.last_copies();
    // While a copy can be stopped, the line ends before the button.
    stop_copy->setVisible(view.running);
    // The right limit in window pixels: 60 units short of the button while it is shown, otherwise
    // 240 + 8775 = 9015 units, scaled.
    const int line_end = view.running ? stop_copy->x() - pixels_across(60, scale_)
                                      : pixels_across(240 + 8775, scale_);
    QStringList lines;
    QStringList parts;
    // Each line is kept twice: plain for the tooltip, and escaped for the label, whose text is
    // markup. Unescaped, a "<" or "&" in a line could be taken for a tag or an entity; "a<b" goes
    // in as "a&lt;b".
    const auto add = [&](const QString& line, bool alarm) {
        lines.append(line);
        const QString text = line.toHtmlEscaped();
        parts.append(alarm ? QStringLiteral("<span style=\"color: #c00000;\">%1</span>").arg(text)
                           : text);
    };
    // Item 0 stands for no note. Since selected() is also 0 with nothing selected, comparing the
    // two alone would show an empty note then.
    const bool noted = copies_note_.item != 0 && copies_note_.item == model_.selected();
    if (noted) {
        add(copies_note_.text, copies_note_.failed);
    }
    // view.alarming holds positions in view.lines, not texts: with two lines and alarming = {1},
    // only the second is red.
    for (std::size_t k = 0; k < view.lines.size(); ++k) {
        add(qt_text(view.lines[k]),
            std::find(view.alarming.begin(), view.alarming.end(), k) != view.alarming.end());
    }
    // Each part in its own colour, in the window's font; the line wraps between words rather
    // than cut any, and the window grows by the rows it takes.
    copy_status->setText(parts.join(QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; ")));
    copy_status->setToolTip(lines.join(QLatin1Char('\n')));
    const int width = line_end - copy_status->x();
    // Asked only after setText(), since the height depends on the text just set. A short line
    // still gets at least 255 units, and the label must be resized before its bottom edge is read
    // below.
    const int height = std::max(pixels_down(255, scale_), copy_status->heightForWidth(width));
    copy_status->resize(width, height);
    // Monitor's line and its button keep their place under the status line, however many rows
    // it takes.
    const int below = copy_status->geometry().bottom() + 1 + pixels_down(75, scale_);
    monitor_state->move(monitor_state->x(), below);
    end_monitor->move(end_monitor->x(), below - pixels_down(30, scale_));
    // Worked out afresh at each call, so the window shrinks back to window_height when the status
    // line needs fewer rows again.
    setFixedSize(pixels_across(window_width, scale_),
                 std::max(pixels_down(window_height, scale_),
                          monitor_state->geometry().bottom() + 1 + pixels_down(105, scale_)));
}

void Form1::watch_run_now() {
    // Once the run has ended the watch that on_Copy_now() started is stopped, but this pass still
    // goes on, so that the final state is shown and the failures are told.
    if (!model_.run_now_running()) {
        run_now_watch_->stop();
    }
    show_copy_status();
    if (const std::vector<failed_copy> failed = model_.take_run_now_failures(); !failed.empty()) {
        services_.dialogs.warn(this, copy_failed_text(failed));
    }
}

// The reverse of show_selected_item(): both must cover the same fields. One left out here would
// reach model_.edit() with its default value instead of what the editor shows.
editor_values Form1::editor() const {
    const auto& [one, two] = destinations_;
    editor_values values;
    values.dest1 = task_text(one.path->text());
    values.dest2 = task_text(two.path->text());
    values.add_date1 = check_value(one.dateCheck);
    values.add_date2 = check_value(two.dateCheck);
    values.arc_cmd1 = task_text(one.arc->text());
    values.arc_cmd2 = task_text(two.arc->text());
    values.arc_on1 = check_value(one.arcCheck);
    values.arc_on2 = check_value(two.arcCheck);
    // The value is the entry's position in the box, from 0, or -1 when none is current; reordering
    // the entries would change what the numbers mean.
    values.frequency = static_cast<std::int16_t>(chastotaCombo2->currentIndex());
    values.run_date = task_text(date1->text());
    values.run_time = task_text(time1->text());
    values.keep_all1 = check_value(one.allcopysCheck);
    values.keep_all2 = check_value(two.allcopysCheck);
    // The counts come from the spinners, not from the copys fields that are filled beside them.
    values.keep1 = static_cast<std::int16_t>(one.UpDown->value());
    values.keep2 = static_cast<std::int16_t>(two.UpDown->value());
    return values;
}

// Every change in the editor is kept with the selected item at once, so that choosing another
// item loses nothing.
void Form1::on_editor_changed() {
    show_schedule_validity();
    show_link_boxes();
    show_thin_buttons();
    if (showing_) {
        return;
    }
    model_.edit(editor());
    model_.set_runs_once(modeOption1->isChecked());
    model_.set_hides_window(show1->isChecked());
    model_.set_catches_up(catch_up->isChecked());
    show_modified();
}

void Form1::show_modified() {
    // Taken from window_title() rather than from the window itself, so repeated calls do not pile
    // up asterisks.
    const QString title = window_title();
    setWindowTitle(unsaved() ? QStringLiteral("*") + title : title);
}

// What is typed with no item would belong to none, and the next item added would replace it.
void Form1::show_editor_enabled() {
    const bool any = model_.item_count() != 0;
    Frame2->setEnabled(any);
    Frame6->setEnabled(any);
    show1->setEnabled(any);
    catch_up->setEnabled(any && modeOption2->isChecked());
}

// Only the mode not chosen is disabled. The reason is cut from the tip before it may be added
// again, so locking twice does not repeat it and unlocking brings back the plain tip.
void Form1::lock_mode(bool locked) {
    const QString why = QLatin1Char('\n') + mode_lock_text();
    for (QRadioButton* button : {modeOption1, modeOption2}) {
        const bool disabled = locked && !button->isChecked();
        button->setEnabled(!disabled);
        QString tip = button->toolTip();
        if (tip.endsWith(why)) {
            tip.chop(why.size());
        }
        button->setToolTip(disabled ? tip + why : tip);
    }
}

void Form1::on_add(std::int16_t kind) {
    if (!model_.can_add()) {
        services_.dialogs.warn(this, full_task_text());
        return;
    }
    const QString chosen = kind == 1 ? services_.dialogs.open_file(this, {})
                                     : services_.dialogs.browse_folder(this, {});
    if (chosen.isEmpty()) {
        return;
    }
    // Tested before the item is added, so a count of 1 means that this is the second. A single
    // item leaves the mode free, and on_del() frees it again once no more than one is left.
    if (model_.item_count() == 1) {
        lock_mode(true);
    }
    const int index = model_.add(task_text(chosen), kind);
    spisok->addItem(chosen);
    show_modified();
    show_editor_enabled();
    // The model and the list must both hold the entry by now, because selecting it makes the
    // editor load it from the model.
    select_entry(index - 1);
}

void Form1::on_del() {
    if (model_.item_count() == 0) {
        services_.dialogs.message(this, no_items_text());
        return;
    }
    const int j = spisok->currentRow();
    if (j < 0 || !services_.dialogs.confirm(this, delete_question(spisok->item(j)->text()))) {
        return;
    }
    {
        // Removing the entry is not a selection; the list is left with none selected.
        const QSignalBlocker quiet(spisok);
        // takeItem() gives up ownership of the entry, so it has to be deleted here.
        delete spisok->takeItem(j);
        // With no row current, select_entry(0) below is a real change and emits the signal. Had Qt
        // already moved to row 0, selecting it again would emit nothing and the editor would keep
        // the deleted item's values.
        spisok->setCurrentRow(-1);
    }
    model_.remove(j + 1);
    show_modified();
    show_editor_enabled();
    if (model_.item_count() <= 1) {
        lock_mode(false);
    }
    if (model_.item_count() != 0) {
        select_entry(0);
    }
}

// The first four checks refuse the save and the fifth only asks; the first one to stop it ends the
// method, before anything is written. closeEvent() relies on the result to decide whether the
// window may go.
bool Form1::on_save_task() {
    if (const std::vector<schedule_problem> problems = model_.schedule_problems();
        !problems.empty()) {
        services_.dialogs.warn(this, schedule_problems_text(problems, model_.entries()));
        point_at(problems.front());
        return false;
    }
    if (const std::vector<copy_into_source> found = model_.copies_into_sources(); !found.empty()) {
        services_.dialogs.warn(this, copies_into_sources_text(found, model_.entries()));
        return false;
    }
    if (const std::vector<unwritable_text> found = model_.unwritable_texts(); !found.empty()) {
        services_.dialogs.warn(this, unwritable_texts_text(found, model_.entries()));
        return false;
    }
    if (const std::vector<unreadable_rule> found = model_.unreadable_rules(); !found.empty()) {
        services_.dialogs.warn(this, unreadable_rules_text(found, model_.entries()));
        return false;
    }
    if (const std::vector<copy_path_clash> clashes = model_.copy_path_clashes();
        !clashes.empty() &&
        !services_.dialogs.confirm(this, copy_path_clashes_text(clashes, model_.entries()))) {
        return false;
    }
    save_result result = model_.save();
    // The links and thinned settings are saved only after the task itself was. If the links fail,
    // thinned_ is not tried, and the options file is named once for either failure.
    if (result.saved() && (!links_.save() || !thinned_.save())) {
        result.failed_files.emplace_back(taskstore::options_file_name);
    }
    // The save may have taken in a run date Monitor moved on; the editor shows it from now on.
    if (const int i = model_.selected(); i != 0) {
        date1->setText(qt_text(model_.shown(i).run_date));
    }
    show_modified();
    if (!result.failed_files.empty()) {
        services_.dialogs.warn(this, save_failed_text(result.failed_files));
    } else if (!result.missing_programs.empty()) {
        // Missing programs are only a warning, told when no file failed; they do not change the
        // result.
        services_.dialogs.warn(this,
                               missing_programs_text(result.missing_programs, model_.entries()));
    }
    return result.saved();
}

// The user is taken to the first field that keeps an item from running.
void Form1::point_at(const schedule_problem& problem) {
    // The item is selected before the field gets its focus and selection, because filling the
    // editor sets the field's text anew and would drop the selection.
    if (spisok->currentRow() != problem.item - 1) {
        select_entry(problem.item - 1);
    }
    QLineEdit* field = problem.field == schedule_field::run_date ? date1 : time1;
    field->setFocus();
    field->selectAll();
}

void Form1::on_Copy_now() {
    const run_result result = model_.run_selected();
    QStringList told;
    if (!result.already_copying.empty()) {
        told.append(already_copying_text(result.already_copying));
    }
    if (!result.not_started.empty()) {
        told.append(not_started_text(result.not_started));
    }
    if (result.outcome == run_outcome::no_items) {
        services_.dialogs.message(this, no_items_text());
    } else if (!told.empty()) {
        // Both reasons go into one warning, a line each, rather than two dialogs in a row.
        services_.dialogs.warn(this, told.join(QLatin1Char('\n')));
    }
    show_copy_status();
    // Asked of the model and not judged from the messages, so a run that did start is followed
    // even when something else was refused.
    if (model_.run_now_running()) {
        run_now_watch_->start();
    }
}

void Form1::closeEvent(QCloseEvent* event) {
    // Stays true with nothing unsaved or when the user discards the edits. Choosing to save closes
    // the window only if on_save_task() returns true, so a refused check keeps it open.
    bool may_close = true;
    try {
        if (unsaved()) {
            switch (services_.dialogs.ask_unsaved(this, unsaved_question())) {
            case unsaved_answer::save:
                may_close = on_save_task();
                break;
            case unsaved_answer::discard:
                break;
            case unsaved_answer::cancel:
                may_close = false;
                break;
            }
        }
    } catch (const std::exception&) {
        // A save that failed on the way keeps the window open with the edits in it.
        may_close = false;
    }
    if (may_close) {
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace telmaris::config
