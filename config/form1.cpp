/*
 * Builds the task editor's window, fills it once from the task files and ties each control's
 * signals to the rule that answers them. The constructor makes controls, timers and connections
 * but reads no task; start_up does that and must run before the window shows. From then on a
 * signal runs its handler, which works on model_, the editor state behind the window, and
 * on_editor_changed follows for controls that belong to the task. showing_ is shared by all of
 * this: it marks changes the window makes itself while loading.
 */
#include "config/form1.h"

#include "config/control_values.h"
#include "config/form1_texts.h"
#include "resources/program_icon.h"
#include "resources/twips.h"
#include "taskstore/calendar_date.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <utility>

namespace telmaris::config {

// services is moved into services_ first, so model_, links_ and thinned_ take their values from
// services_ and not from the emptied parameter. This holds because services_ is declared before
// them in the class.
Form1::Form1(form1_services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      services_(std::move(services)),
      model_({services_.program_folder, services_.clock, services_.starter, services_.profile}),
      links_(services_.program_folder, services_.profile),
      thinned_(services_.program_folder, services_.profile) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(window_title());
    setWindowIcon(program_icon());
    create_controls();
    show_now();
    // Measures the labels' present texts, so the date line must already be filled by show_now;
    // otherwise its label would be sized for an empty text.
    fit_to_font();
    // The three timers are made stopped, each with a one-second interval. Only the clock's is
    // started in start_up.
    run_now_watch_ = new QTimer(this);
    run_now_watch_->setInterval(1000);
    connect(run_now_watch_, &QTimer::timeout, this, [this] { watch_run_now(); });
    progress_watch_ = new QTimer(this);
    progress_watch_->setInterval(1000);
    connect(progress_watch_, &QTimer::timeout, this, [this] { show_copy_status(); });
    clock_watch_ = new QTimer(this);
    clock_watch_->setInterval(1000);
    connect(clock_watch_, &QTimer::timeout, this, [this] {
        show_now();
        show_monitor();
    });
    stop_copy->hide();
    // Comes after create_controls, so that the first values set there, such as modeOption1 being
    // ticked, run no handler.
    connect_handlers();
    // The window's size is fixed by now, so its middle can be laid on the middle of the screen's
    // free area. Without a screen it stays where the system puts it.
    if (const QScreen* where = screen()) {
        move(where->availableGeometry().center() - rect().center());
    }
}

// The controls and timers have the window or one of its frames as parent, so Qt deletes them along
// with it.
Form1::~Form1() = default;

void Form1::show_now() {
    const QString now =
        QStringLiteral("  Сейчас:  ") + qt_text(taskstore::date_text(services_.clock.today())) +
        QString(14, QLatin1Char(' ')) + qt_text(taskstore::now_hhmm(services_.clock));
    // The clock's timer asks every second but the text changes once a minute, so most ticks leave
    // the label alone.
    if (DateLabel->text() != now) {
        DateLabel->setText(now);
    }
}

void Form1::start_up() {
    // Before the task is read, so that a task copied in is the one shown.
    offer_start_menu();
    str_probe = taskstore::now_hhmm(services_.clock);
    show_now();
    // Shown at once, as the timer's first tick comes only a second after its start.
    show_monitor();
    clock_watch_->start();
    {
        // Set back when this block ends, also after an exception, so the on_editor_changed call
        // further down runs with the flag as it was before loading.
        const QScopedValueRollback<bool> showing(showing_, true);
        const load_outcome outcome = model_.load();
        links_.load();
        thinned_.load();
        for (const std::string& source : model_.entries()) {
            spisok->addItem(qt_text(source));
        }
        catch_up->setChecked(model_.catches_up());
        if (outcome == load_outcome::file_missing) {
            date1->setText(qt_text(taskstore::date_text(services_.clock.today())));
            time1->setText(qt_text(taskstore::now_hhmm(services_.clock)));
        } else if (outcome == load_outcome::items) {
            try {
                fill_editor_from_first_item();
                // Row 0 of the list is item 1 of the table: rows count from 0, items from 1.
                select_entry(0);
                if (model_.item_count() > 1) {
                    lock_mode(true);
                }
                if (model_.hides_window()) {
                    show1->setChecked(true);
                }
            } catch (const std::exception&) {
                // A value a control cannot show stops the start-up quietly; the window shows
                // what was filled so far.
            }
        }
    }
    show_login_start();
    show_editor_enabled();
    on_editor_changed();
    watch_program_folder();
}

// The start-up's own order, which differs from the selection rule's: its triggers tick boxes
// the selection rule would leave alone (a count above 1 set from 1 ticks the date box).
void Form1::fill_editor_from_first_item() {
    const taskstore::task_item& item = model_.table().item(1);
    const auto& [one, two] = destinations_;
    // Boxes are only ticked here, never cleared: in a fresh window they start clear, so this may
    // not be reused to refill an editor already in use.
    if (item.arc_on1 == 1) {
        one.arcCheck->setChecked(true);
    }
    if (item.arc_on2 == 1) {
        two.arcCheck->setChecked(true);
    }
    // Written after the archive boxes, whose ticking runs on_arc, so the item's own command is
    // what the field ends with.
    one.arc->setText(qt_text(item.arc_cmd1));
    two.arc->setText(qt_text(item.arc_cmd2));
    if (item.add_date1 == 1) {
        one.dateCheck->setChecked(true);
    }
    if (item.add_date2 == 1) {
        two.dateCheck->setChecked(true);
    }
    one.path->setText(qt_text(item.dest1));
    two.path->setText(qt_text(item.dest2));
    date1->setText(qt_text(item.run_date));
    time1->setText(qt_text(item.run_time));
    select_position(chastotaCombo2, item.frequency);
    (model_.runs_once() ? modeOption1 : modeOption2)->setChecked(true);
    one.copys->setText(QString::number(item.keep1));
    two.copys->setText(QString::number(item.keep2));
    // The spinners start at 1: a count of 5 changes the value and runs on_count, while a count of
    // 1 changes nothing and runs no rule.
    set_spinner(one.UpDown, item.keep1);
    set_spinner(two.UpDown, item.keep2);
    // Last, so that on_keep_all finds the item's count and date setting already in place. A box
    // that stays clear sends no signal.
    one.allcopysCheck->setChecked(item.keep_all1 == 1);
    two.allcopysCheck->setChecked(item.keep_all2 == 1);
}

void Form1::connect_handlers() {
    // Wraps a handler so that it fits any signal, whose arguments it drops, and so that no
    // std::exception passes into Qt's event handling, which does not support that. Other exception
    // types are not caught.
    const auto quietly = [](auto handler) {
        return [handler](auto&&...) {
            try {
                handler();
            } catch (const std::exception&) {
                // A handler that fails ends where it failed; the window goes on.
            }
        };
    };
    connect(add_file, &QPushButton::clicked, this, quietly([this] { on_add(1); }));
    connect(add_folder, &QPushButton::clicked, this, quietly([this] { on_add(2); }));
    connect(del, &QPushButton::clicked, this, quietly([this] { on_del(); }));
    connect(save_task, &QPushButton::clicked, this, quietly([this] { on_save_task(); }));
    connect(Copy_now, &QPushButton::clicked, this, quietly([this] { on_Copy_now(); }));
    connect(copies, &QPushButton::clicked, this, quietly([this] { on_copies(); }));
    connect(reports, &QPushButton::clicked, this, quietly([this] { on_reports(); }));
    // The status is read again right away instead of at the next tick of progress_watch_.
    connect(stop_copy, &QPushButton::clicked, this, [this] {
        model_.stop_running_copies();
        show_copy_status();
    });
    connect(end_monitor, &QPushButton::clicked, this, [this] {
        model_.end_monitor();
        // Until the Monitor has gone, a second press would ask again for nothing.
        end_monitor->setEnabled(false);
    });
    connect(spisok, &QListWidget::currentRowChanged, this, [this](int row) {
        // The row is -1 when the list has no current entry, so there is no item to show.
        if (row < 0) {
            return;
        }
        try {
            show_selected_item();
        } catch (const std::exception&) {
            // Stored rather than thrown, since it would otherwise travel through the list widget's
            // own signal code.
            selection_failure_ = std::current_exception();
        }
    });
    // The shown item is always the selected one: a Ctrl+click may not leave the list without a
    // selection while its current entry stays.
    connect(spisok, &QListWidget::itemSelectionChanged, this, [this] {
        if (spisok->selectedItems().isEmpty() && spisok->currentItem() != nullptr) {
            // Putting the selection back would itself send itemSelectionChanged and enter this
            // handler again.
            const QSignalBlocker quiet(spisok);
            spisok->currentItem()->setSelected(true);
        }
    });

    // d refers to an element of destinations_, which lives as long as the window, so the handlers
    // may keep the reference after the loop. A loop over copies would leave it dangling.
    for (const destination& d : destinations_) {
        connect(d.allcopysCheck, &QCheckBox::toggled, this,
                quietly([this, &d] { on_keep_all(d); }));
        connect(d.dateCheck, &QCheckBox::toggled, this, quietly([this, &d] { on_date(d); }));
        connect(d.UpDown, &QSpinBox::valueChanged, this, quietly([this, &d] { on_count(d); }));
        connect(d.arcCheck, &QCheckBox::toggled, this, quietly([this, &d] { on_arc(d); }));
        connect(d.add, &QPushButton::clicked, this, quietly([this, &d] { on_add_path(d.path); }));
        // Listens to clicked, not toggled, so that ticking the box from code does not run on_link
        // as if the user had done it.
        connect(d.linkCheck, &QCheckBox::clicked, this, quietly([this, &d] { on_link(d); }));
        connect(d.thin, &QPushButton::clicked, this, quietly([this, &d] { on_thin(d); }));
        connect(d.remote, &QPushButton::clicked, this,
                quietly([this, &d] { on_remote_path(d.path); }));
    }
    // A switch of mode toggles both buttons, one off and one on. Only the one turned on acts, so
    // on_mode runs once.
    connect(modeOption1, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected) {
            on_mode(false);
        }
    });
    connect(modeOption2, &QRadioButton::toggled, this, [this](bool selected) {
        if (selected) {
            on_mode(true);
        }
    });
    connect(Command1, &QToolButton::clicked, this, quietly([this] { on_Command1(); }));

    // Connected after the rules, so that what they changed is kept too.
    const auto changed = quietly([this] { on_editor_changed(); });
    for (const destination& d : destinations_) {
        connect(d.path, &QLineEdit::textChanged, this, changed);
        connect(d.allcopysCheck, &QCheckBox::toggled, this, changed);
        connect(d.dateCheck, &QCheckBox::toggled, this, changed);
        connect(d.UpDown, &QSpinBox::valueChanged, this, changed);
        connect(d.arcCheck, &QCheckBox::toggled, this, changed);
        connect(d.arc, &QLineEdit::textChanged, this, changed);
        // textEdited is sent for typing only, so a count written into the box by setText is not
        // taken for a typed one.
        connect(d.copys, &QLineEdit::textEdited, this, quietly([this, &d] { on_count_typed(d); }));
        // The box accepts 0 to 99 but the spinner holds 1 to 30. If 45 is typed, leaving the box
        // replaces it with the spinner's value, so the two agree again.
        connect(d.copys, &QLineEdit::editingFinished, this,
                [&d] { d.copys->setText(QString::number(d.UpDown->value())); });
        d.copys->installEventFilter(this);
    }
    connect(chastotaCombo2, &QComboBox::currentIndexChanged, this, changed);
    connect(date1, &QLineEdit::textChanged, this, changed);
    connect(time1, &QLineEdit::textChanged, this, changed);
    // One of the two mode buttons is enough: either choice toggles this one too, and listening to
    // both would report each switch twice.
    connect(modeOption1, &QRadioButton::toggled, this, changed);
    connect(show1, &QCheckBox::toggled, this, changed);
    connect(catch_up, &QCheckBox::toggled, this, changed);
    // Not part of the task: a click takes effect at once and marks no change to save.
    connect(login_start, &QCheckBox::clicked, this, [this](bool on) { on_login_start(on); });
}

// The arrow keys in a count's box step its spinner.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        for (const destination& d : destinations_) {
            if (watched != d.copys) {
                continue;
            }
            // The key is consumed even when the spinner cannot move, as with Up at 30. A step that
            // does move it sends valueChanged and so runs on_count like a click on its arrows.
            switch (static_cast<QKeyEvent*>(event)->key()) {
            case Qt::Key_Up:
                d.UpDown->stepUp();
                return true;
            case Qt::Key_Down:
                d.UpDown->stepDown();
                return true;
            default:
                break;
            }
        }
    }
    // Digits and other keys go on to the box itself.
    return QWidget::eventFilter(watched, event);
}

// Enter presses the focused button as Space does; a button leaves Enter to its window.
void Form1::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        QWidget* focused = focusWidget();
        // With nothing focused both casts give null and the key takes its usual way. Check boxes
        // and radio buttons are left out, so Enter does not toggle them.
        if (qobject_cast<QPushButton*>(focused) != nullptr ||
            qobject_cast<QToolButton*>(focused) != nullptr) {
            static_cast<QAbstractButton*>(focused)->click();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

} // namespace telmaris::config
