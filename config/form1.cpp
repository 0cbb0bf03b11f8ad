#include "config/form1.h"

#include "config/control_values.h"
#include "taskstore/calendar_date.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QIntValidator>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShortcut>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <utility>

namespace telmaris::config {
namespace {

// Our own pictures, kept as XPM text and compiled in, so that showing them reads no file.
#include "config/resources/calendar_glyph.xpm"
#include "resources/telmaris.xpm"

// The window was laid out in twips; at 96 dpi a pixel is 15 of them.
constexpr int pixels(int twips) {
    return (twips + 7) / 15;
}

QRect twips_rect(int left, int top, int width, int height) {
    return {pixels(left), pixels(top), pixels(width), pixels(height)};
}

template <typename Control> Control* place(QWidget* container, const char* name, QRect geometry) {
    auto* control = new Control(container);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(geometry);
    return control;
}

// The window's own font: 8 point, narrow enough for the captions to fit their controls.
QFont window_font() {
    QFont font;
    font.setPointSize(8);
    font.setStretch(QFont::SemiCondensed);
    return font;
}

QFont hint_font() {
    QFont font = window_font();
    font.setFamily(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    return font;
}

QSpinBox* place_spinner(QWidget* container, const char* name, QRect geometry) {
    auto* spinner = place<QSpinBox>(container, name, geometry);
    spinner->setRange(1, 30);
    spinner->setValue(1);
    spinner->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Only the arrows show: the count is shown, and typed, in the box beside them. Their own
    // text stays unseen, its selection after a step included.
    spinner->setFrame(false);
    spinner->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; "
                                          "selection-color: transparent; "
                                          "selection-background-color: transparent; }"));
    spinner->setContextMenuPolicy(Qt::NoContextMenu);
    spinner->setFocusPolicy(Qt::NoFocus);
    return spinner;
}

// The count's box takes digits; the arrow keys step the spinner as its arrows do.
QLineEdit* place_count_echo(QWidget* container, const char* name, QRect geometry) {
    auto* echo = place<QLineEdit>(container, name, geometry);
    echo->setValidator(new QIntValidator(0, 99, echo));
    echo->setText(QStringLiteral("1"));
    return echo;
}

} // namespace

Form1::Form1(form1_services services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      services_(std::move(services)),
      model_({services_.program_folder, services_.clock, services_.starter, services_.profile}) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Telmaris-конфигуратор  v1.2"));
    setWindowIcon(QIcon(QPixmap(telmaris_xpm)));
    setFixedSize(pixels(9105), pixels(7380));
    setFont(window_font());
    create_controls();
    connect_handlers();
    if (const QScreen* where = screen()) {
        move(where->availableGeometry().center() - rect().center());
    }
}

Form1::~Form1() = default;

void Form1::create_controls() {
    create_task_frame();
    create_storage_frame();
    create_copying_frame();

    show1 = place<QCheckBox>(this, "show1", twips_rect(240, 6720, 3495, 255));
    show1->setText(QStringLiteral("Скрыть окно программы-монитора"));
    show1->setToolTip(QStringLiteral("Окно монитора будет невидимо на экране и в панели задач"));

    Copy_now = place<QPushButton>(this, "Copy_now", twips_rect(6840, 5880, 2175, 495));
    Copy_now->setText(QStringLiteral("Выполнить выбранное"));
    Copy_now->setToolTip(QStringLiteral("Немедленное выполнение выбранного  пункта задания"));

    copy_status = place<QLabel>(this, "copy_status", twips_rect(240, 7020, 8775, 255));

    run_now_watch_ = new QTimer(this);
    run_now_watch_->setInterval(1000);
    connect(run_now_watch_, &QTimer::timeout, this, [this] { watch_run_now(); });

    save_task = place<QPushButton>(this, "save_task", twips_rect(6840, 6480, 2175, 495));
    save_task->setText(QStringLiteral("Сохранить задание"));
    save_task->setToolTip(QStringLiteral("Сохранение выделенного пункта задания"));

    destinations_ = {
        {{path1, allcopysCheck1, dateCheck1, label1, UpDown1, copys1, arcCheck1, arc1},
         {path2, allcopysCheck2, dateCheck2, label2, UpDown2, copys2, arcCheck2, arc2}}};
}

void Form1::create_task_frame() {
    Frame3 = place<QGroupBox>(this, "Frame3", twips_rect(120, 120, 8895, 5535));
    Frame3->setTitle(QStringLiteral("Задание "));

    spisok = place<QListWidget>(Frame3, "spisok", twips_rect(120, 240, 6975, 1620));
    spisok->setSelectionMode(QAbstractItemView::SingleSelection);

    add_file = place<QPushButton>(Frame3, "add_file", twips_rect(7200, 240, 1575, 495));
    add_file->setText(QStringLiteral("Добавить файл"));
    add_file->setToolTip(QStringLiteral("Добавление нового файла в список заданий"));

    add_folder = place<QPushButton>(Frame3, "add_folder", twips_rect(7200, 840, 1575, 495));
    add_folder->setText(QStringLiteral("Добавить папку"));
    add_folder->setToolTip(QStringLiteral("Добавление новой папки в список заданий"));

    del = place<QPushButton>(Frame3, "del", twips_rect(7200, 1440, 1575, 495));
    del->setText(QStringLiteral("Удалить путь"));
    del->setToolTip(QStringLiteral("Удаление файла или папки из списка заданий"));
}

void Form1::create_storage_frame() {
    Frame2 = place<QGroupBox>(Frame3, "Frame2", twips_rect(120, 2040, 8655, 3375));
    Frame2->setTitle(QStringLiteral("Хранение копий"));

    const QString count_caption = QStringLiteral("Количество хранимых копий (1-30):");
    const QString add_path_tip = QStringLiteral("Добавление пути хранения резервной копии");
    const QString keep_all_caption = QStringLiteral("Хранить все копии");
    const QString keep_all_tip = QStringLiteral(
        "Сохранение всех копий(активируется опция добавление даты к резервной копии)");
    const QString date_caption = QStringLiteral("Добавить дату создания копии");
    const QString arc_caption = QStringLiteral(
        "Архивировать (Путь к архиватору БЕЗ кавычек и параметры БЕЗ путей к файлам)");
    const QString arc_tip = QStringLiteral("Путь и парамнтры архиватора");

    path1 = place<QLineEdit>(Frame2, "path1", twips_rect(120, 240, 6855, 285));
    path1->setToolTip(QStringLiteral("Путь к \"хранилищу\" резервных копий №1"));
    add1 = place<QPushButton>(Frame2, "add1", twips_rect(7080, 240, 1455, 375));
    add1->setText(QStringLiteral("Добавить"));
    add1->setToolTip(add_path_tip);
    // The count's caption ends before its box, so that the box never covers its colon.
    label1 = place<QLabel>(Frame2, "label1", twips_rect(60, 630, 2910, 255));
    label1->setText(count_caption);
    label1->setAlignment(Qt::AlignRight | Qt::AlignTop);
    copys1 = place_count_echo(Frame2, "copys1", twips_rect(3000, 600, 375, 285));
    UpDown1 = place_spinner(Frame2, "UpDown1", twips_rect(3360, 600, 285, 270));
    allcopysCheck1 = place<QCheckBox>(Frame2, "allcopysCheck1", twips_rect(3720, 600, 2055, 255));
    allcopysCheck1->setText(keep_all_caption);
    allcopysCheck1->setToolTip(keep_all_tip);
    // As tall as the other check boxes: at 13 pixels the caption's lower edge was cut.
    dateCheck1 = place<QCheckBox>(Frame2, "dateCheck1", twips_rect(5640, 600, 2895, 255));
    dateCheck1->setText(date_caption);
    arcCheck1 = place<QCheckBox>(Frame2, "arcCheck1", twips_rect(120, 960, 7455, 255));
    arcCheck1->setText(arc_caption);
    arc1 = place<QLineEdit>(Frame2, "arc1", twips_rect(120, 1320, 6855, 285));
    arc1->setToolTip(arc_tip);
    arc1->setEnabled(false);

    Line1 = place<QFrame>(Frame2, "Line1", twips_rect(0, 1672, 8640, 30));
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);

    path2 = place<QLineEdit>(Frame2, "path2", twips_rect(120, 1800, 6855, 285));
    path2->setToolTip(QStringLiteral("Путь к \"хранилищу\" резервных копий №2"));
    add2 = place<QPushButton>(Frame2, "add2", twips_rect(7080, 1800, 1455, 375));
    add2->setText(QStringLiteral("Добавить"));
    add2->setToolTip(add_path_tip);
    label2 = place<QLabel>(Frame2, "label2", twips_rect(60, 2190, 2910, 255));
    label2->setText(count_caption);
    label2->setAlignment(Qt::AlignRight | Qt::AlignTop);
    copys2 = place_count_echo(Frame2, "copys2", twips_rect(3000, 2160, 375, 285));
    UpDown2 = place_spinner(Frame2, "UpDown2", twips_rect(3360, 2175, 285, 270));
    allcopysCheck2 = place<QCheckBox>(Frame2, "allcopysCheck2", twips_rect(3720, 2160, 1935, 255));
    allcopysCheck2->setText(keep_all_caption);
    allcopysCheck2->setToolTip(keep_all_tip);
    dateCheck2 = place<QCheckBox>(Frame2, "dateCheck2", twips_rect(5640, 2160, 2895, 255));
    dateCheck2->setText(date_caption);
    arcCheck2 = place<QCheckBox>(Frame2, "arcCheck2", twips_rect(120, 2520, 7695, 255));
    arcCheck2->setText(arc_caption);
    arc2 = place<QLineEdit>(Frame2, "arc2", twips_rect(120, 2880, 6855, 285));
    arc2->setToolTip(arc_tip);
    arc2->setEnabled(false);
}

void Form1::create_copying_frame() {
    Frame6 = place<QGroupBox>(this, "Frame6", twips_rect(120, 5760, 6615, 885));
    Frame6->setTitle(QStringLiteral("Копирование данных"));

    modeOption1 = place<QRadioButton>(Frame6, "modeOption1", twips_rect(120, 240, 1455, 255));
    modeOption1->setText(QStringLiteral("однократно"));
    modeOption1->setToolTip(
        QStringLiteral("Монитор загружается, выполняет копирование данных, затем выгружается"));
    modeOption1->setChecked(true);
    modeOption2 = place<QRadioButton>(Frame6, "modeOption2", twips_rect(120, 480, 1695, 255));
    modeOption2->setText(QStringLiteral("по расписанию"));
    modeOption2->setToolTip(
        QStringLiteral("Монитор работает постоянно и выполняет задания по расписанию"));

    chastotaCombo2 = place<QComboBox>(Frame6, "chastotaCombo2", twips_rect(1680, 360, 1815, 315));
    chastotaCombo2->addItems({QStringLiteral("один раз"), QStringLiteral("ежедневно"),
                              QStringLiteral("раз в 2 дня"), QStringLiteral("раз в 3 дня"),
                              QStringLiteral("раз в 4 дня"), QStringLiteral("раз в 5 дней"),
                              QStringLiteral("кроме Cб и Вс"), QStringLiteral("кроме Вс"),
                              QStringLiteral("еженедельно"), QStringLiteral("ежемесячно")});
    chastotaCombo2->setCurrentIndex(-1);

    // Wider than first drawn, to the frame's edge, so that the minute after the blanks shows.
    DateLabel = place<QLabel>(Frame6, "DateLabel", twips_rect(3720, 120, 2850, 255));
    // Ends a little before the date box, so that its colon stands clear of it.
    Label15 = place<QLabel>(Frame6, "Label15", twips_rect(3480, 390, 900, 255));
    Label15->setText(QStringLiteral("начиная с:"));
    Label15->setAlignment(Qt::AlignRight | Qt::AlignTop);
    date1 = place<QLineEdit>(Frame6, "date1", twips_rect(4440, 360, 975, 285));
    Label17 = place<QLabel>(Frame6, "Label17", twips_rect(4440, 600, 1095, 255));
    Label17->setText(QStringLiteral("дд.мм.гггг"));
    Label17->setFont(hint_font());
    Command1 = place<QToolButton>(Frame6, "Command1", twips_rect(5450, 360, 375, 375));
    Command1->setIcon(QIcon(QPixmap(calendar_glyph_xpm)));
    Command1->setIconSize(QSize(16, 17));
    time1 = place<QLineEdit>(Frame6, "time1", twips_rect(5880, 360, 495, 285));
    Label16 = place<QLabel>(Frame6, "Label16", twips_rect(5880, 600, 615, 255));
    Label16->setText(QStringLiteral("чч:мм"));
    Label16->setFont(hint_font());

    for (QWidget* control : schedule_controls()) {
        control->setEnabled(false);
    }
}

std::array<QWidget*, 7> Form1::schedule_controls() const {
    return {chastotaCombo2, Label15, date1, time1, Label16, Label17, Command1};
}

// The calendar is the costliest control to build and is hidden until first asked for, so it is
// built then: the window opens sooner.
QCalendarWidget* Form1::month_view() {
    if (MonthView1 == nullptr) {
        MonthView1 = place<QCalendarWidget>(this, "MonthView1", twips_rect(3000, 4080, 2490, 2370));
        MonthView1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        MonthView1->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        MonthView1->setFirstDayOfWeek(Qt::Monday);
        MonthView1->setAutoFillBackground(true);
        connect(MonthView1, &QCalendarWidget::clicked, this,
                [this](QDate day) { on_MonthView1_date(day); });
        // From the keyboard: Enter takes the day, Escape closes the calendar as it was.
        connect(MonthView1, &QCalendarWidget::activated, this,
                [this](QDate day) { on_MonthView1_date(day); });
        auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), MonthView1);
        close->setContext(Qt::WidgetWithChildrenShortcut);
        connect(close, &QShortcut::activated, MonthView1, &QWidget::hide);
    }
    return MonthView1;
}

void Form1::start_up() {
    const taskstore::calendar_date today = services_.clock.today();
    str_probe = taskstore::now_hhmm(services_.clock);
    DateLabel->setText(QStringLiteral("  Сейчас:  ") + qt_text(taskstore::date_text(today)) +
                       QString(14, QLatin1Char(' ')) + qt_text(str_probe));
    {
        const QScopedValueRollback<bool> showing(showing_, true);
        const load_outcome outcome = model_.load();
        for (const std::string& source : model_.entries()) {
            spisok->addItem(qt_text(source));
        }
        if (outcome == load_outcome::file_missing) {
            date1->setText(qt_text(taskstore::date_text(services_.clock.today())));
            time1->setText(qt_text(taskstore::now_hhmm(services_.clock)));
        } else if (outcome == load_outcome::items) {
            try {
                fill_editor_from_first_item();
                select_entry(0);
                if (model_.item_count() > 1) {
                    (model_.runs_once() ? modeOption2 : modeOption1)->setEnabled(false);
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
    on_editor_changed();
}

// The start-up's own order, which differs from the selection rule's: its triggers tick boxes
// the selection rule would leave alone (a count above 1 set from 1 ticks the date box).
void Form1::fill_editor_from_first_item() {
    const taskstore::task_item& item = model_.table().item(1);
    if (item.arc_on1 == 1) {
        arcCheck1->setChecked(true);
    }
    if (item.arc_on2 == 1) {
        arcCheck2->setChecked(true);
    }
    arc1->setText(qt_text(item.arc_cmd1));
    arc2->setText(qt_text(item.arc_cmd2));
    if (item.add_date1 == 1) {
        dateCheck1->setChecked(true);
    }
    if (item.add_date2 == 1) {
        dateCheck2->setChecked(true);
    }
    path1->setText(qt_text(item.dest1));
    path2->setText(qt_text(item.dest2));
    date1->setText(qt_text(item.run_date));
    time1->setText(qt_text(item.run_time));
    select_position(chastotaCombo2, item.frequency);
    (model_.runs_once() ? modeOption1 : modeOption2)->setChecked(true);
    copys1->setText(QString::number(item.keep1));
    copys2->setText(QString::number(item.keep2));
    set_spinner(UpDown1, item.keep1);
    set_spinner(UpDown2, item.keep2);
    allcopysCheck1->setChecked(item.keep_all1 == 1);
    allcopysCheck2->setChecked(item.keep_all2 == 1);
}

void Form1::connect_handlers() {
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
    connect(spisok, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row < 0) {
            return;
        }
        try {
            show_selected_item();
        } catch (const std::exception&) {
            selection_failure_ = std::current_exception();
        }
    });
    // The shown item is always the selected one: a Ctrl+click may not leave the list without a
    // selection while its current entry stays.
    connect(spisok, &QListWidget::itemSelectionChanged, this, [this] {
        if (spisok->selectedItems().isEmpty() && spisok->currentItem() != nullptr) {
            const QSignalBlocker quiet(spisok);
            spisok->currentItem()->setSelected(true);
        }
    });

    for (const destination& d : destinations_) {
        connect(d.allcopysCheck, &QCheckBox::toggled, this,
                quietly([this, &d] { on_keep_all(d); }));
        connect(d.dateCheck, &QCheckBox::toggled, this, quietly([this, &d] { on_date(d); }));
        connect(d.UpDown, &QSpinBox::valueChanged, this, quietly([this, &d] { on_count(d); }));
        connect(d.arcCheck, &QCheckBox::toggled, this, quietly([this, &d] { on_arc(d); }));
    }
    connect(add1, &QPushButton::clicked, this, quietly([this] { on_add_path(path1); }));
    connect(add2, &QPushButton::clicked, this, quietly([this] { on_add_path(path2); }));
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
        connect(d.copys, &QLineEdit::textEdited, this, quietly([this, &d] { on_count_typed(d); }));
        connect(d.copys, &QLineEdit::editingFinished, this,
                [&d] { d.copys->setText(QString::number(d.UpDown->value())); });
        d.copys->installEventFilter(this);
    }
    connect(chastotaCombo2, &QComboBox::currentIndexChanged, this, changed);
    connect(date1, &QLineEdit::textChanged, this, changed);
    connect(time1, &QLineEdit::textChanged, this, changed);
    connect(modeOption1, &QRadioButton::toggled, this, changed);
    connect(show1, &QCheckBox::toggled, this, changed);
}

// The arrow keys in a count's box step its spinner.
bool Form1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        for (const destination& d : destinations_) {
            if (watched != d.copys) {
                continue;
            }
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
    return QWidget::eventFilter(watched, event);
}

} // namespace telmaris::config
