// The window's controls: where each lies, in twips as the window was laid out, and its texts.
// They are made in the order of the tables, which is also the order the keyboard moves in.
#include "config/form1.h"
#include "resources/twips.h"

#include <QAbstractButton>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QIntValidator>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>
#include <algorithm>
#include <span>
#include <type_traits>
#include <variant>

namespace telmaris::config {
namespace {

// Our own picture, kept as XPM text and compiled in, so that showing it reads no file.
#include "config/resources/calendar_glyph.xpm"

struct twips_place {
    int left;
    int top;
    int width;
    int height;
};

QRect pixel_rect(const twips_place& place, const twips_scale& scale) {
    return {pixels_across(place.left, scale), pixels_down(place.top, scale),
            pixels_across(place.width, scale), pixels_down(place.height, scale)};
}

// Each control made from the tables keeps its place in twips, to be placed again under a
// font that needs more room.
constexpr const char* twips_property = "twips";

// A control of Owner, by its member; the member's type is the control's kind.
template <typename Owner>
using control_member =
    std::variant<QGroupBox * Owner::*, QListWidget * Owner::*, QPushButton * Owner::*,
                 QToolButton * Owner::*, QLabel * Owner::*, QLineEdit * Owner::*,
                 QSpinBox * Owner::*, QCheckBox * Owner::*, QRadioButton * Owner::*,
                 QComboBox * Owner::*, QFrame * Owner::*>;

// One of the window's own controls. Parent is the frame it lies in, none for the window.
struct window_row {
    control_member<Form1> member;
    const char* name;
    QGroupBox* Form1::*parent;
    twips_place place;
    const char* caption = nullptr;
    const char* tooltip = nullptr;
};

// One control of both destination panels, each at its own place; its name is the field's with
// the destination's number, which also replaces %1 in its tooltip.
template <typename Destination> struct destination_row {
    control_member<Destination> member;
    const char* field;
    std::array<twips_place, 2> places;
    const char* caption = nullptr;
    const char* tooltip = nullptr;
};

template <typename Owner>
void make_control(Owner& owner, const control_member<Owner>& member, QWidget* parent,
                  const QString& name, const twips_place& place, const char* caption,
                  const QString& tooltip) {
    std::visit(
        [&](auto field) {
            using control_type =
                std::remove_pointer_t<std::remove_reference_t<decltype(owner.*field)>>;
            auto* control = new control_type(parent);
            control->setObjectName(name);
            control->setProperty(twips_property,
                                 QRect(place.left, place.top, place.width, place.height));
            control->setGeometry(pixel_rect(place, {}));
            if constexpr (std::is_same_v<control_type, QGroupBox>) {
                control->setTitle(QString::fromUtf8(caption));
            } else if constexpr (requires { control->setText(QString()); }) {
                if (caption != nullptr) {
                    control->setText(QString::fromUtf8(caption));
                }
            }
            if (!tooltip.isEmpty()) {
                control->setToolTip(tooltip);
            }
            owner.*field = control;
        },
        member);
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

// Only the arrows show: the count is shown, and typed, in the box beside them. Their own text
// stays unseen, its selection after a step included.
void set_up_spinner(QSpinBox* spinner) {
    spinner->setRange(1, 30);
    spinner->setValue(1);
    spinner->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    spinner->setFrame(false);
    spinner->setStyleSheet(QStringLiteral("QSpinBox { color: transparent; "
                                          "selection-color: transparent; "
                                          "selection-background-color: transparent; }"));
    spinner->setContextMenuPolicy(Qt::NoContextMenu);
    spinner->setFocusPolicy(Qt::NoFocus);
}

// The calendar is built when first asked for, at this place on the window.
constexpr twips_place calendar_place{3000, 4080, 2490, 2370};

// The widest texts the fields hold, each in full.
QString widest_value(const QLineEdit* field) {
    const QString name = field->objectName();
    if (name == QLatin1String("date1")) {
        return QStringLiteral("00.00.0000");
    }
    if (name == QLatin1String("time1")) {
        return QStringLiteral("00:00");
    }
    if (name.startsWith(QLatin1String("copys"))) {
        return QStringLiteral("30");
    }
    return {};
}

// The room a control's whole text asks for: its hint's width and its font's line; none for a
// control whose text may scroll or that shows no text. A style's padding about a caption is no
// part of the text: a box of 17 pixels shows a line of 15 whole.
QSize whole_text_size(const QWidget* control) {
    const int line = control->fontMetrics().height();
    if (const auto* field = qobject_cast<const QLineEdit*>(control)) {
        const QString value = widest_value(field);
        if (value.isEmpty()) {
            return {};
        }
        // A field's hint is 17 of its font's x wide, with its frame and margins around them.
        const QFontMetrics metrics = field->fontMetrics();
        const int around =
            field->sizeHint().width() - 17 * metrics.horizontalAdvance(QLatin1Char('x'));
        return {metrics.horizontalAdvance(value) + around, line};
    }
    if (qobject_cast<const QToolButton*>(control) != nullptr) {
        return {};
    }
    if (qobject_cast<const QLabel*>(control) != nullptr ||
        qobject_cast<const QAbstractButton*>(control) != nullptr ||
        qobject_cast<const QComboBox*>(control) != nullptr) {
        return {control->sizeHint().width(), line};
    }
    return {};
}

} // namespace

void Form1::create_controls() {
    // clang-format off
    static constexpr window_row task_frame[] = {
        {&Form1::Frame3, "Frame3", nullptr, {120, 120, 8895, 5535}, "Задание "},
        {&Form1::spisok, "spisok", &Form1::Frame3, {120, 240, 6975, 1620}},
        {&Form1::add_file, "add_file", &Form1::Frame3, {7200, 240, 1575, 495}, "Добавить файл", "Добавление нового файла в список заданий"},
        {&Form1::add_folder, "add_folder", &Form1::Frame3, {7200, 840, 1575, 495}, "Добавить папку", "Добавление новой папки в список заданий"},
        {&Form1::del, "del", &Form1::Frame3, {7200, 1440, 1575, 495}, "Удалить путь", "Удаление файла или папки из списка заданий"},
        {&Form1::Frame2, "Frame2", &Form1::Frame3, {120, 2040, 8655, 3375}, "Хранение копий"},
        {&Form1::Line1, "Line1", &Form1::Frame2, {0, 1672, 8640, 30}},
    };
    static constexpr window_row lower_part[] = {
        {&Form1::Frame6, "Frame6", nullptr, {120, 5760, 6615, 885}, "Копирование данных"},
        {&Form1::modeOption1, "modeOption1", &Form1::Frame6, {120, 240, 1455, 255}, "однократно", "Монитор загружается, выполняет копирование данных, затем выгружается"},
        {&Form1::modeOption2, "modeOption2", &Form1::Frame6, {120, 480, 1695, 255}, "по расписанию", "Монитор работает постоянно и выполняет задания по расписанию"},
        {&Form1::chastotaCombo2, "chastotaCombo2", &Form1::Frame6, {1680, 360, 1815, 315}},
        // Wider than first drawn, to the frame's edge, so that the minute after the blanks shows.
        {&Form1::DateLabel, "DateLabel", &Form1::Frame6, {3720, 120, 2850, 255}},
        // Ends a little before the date box, so that its colon stands clear of it.
        {&Form1::Label15, "Label15", &Form1::Frame6, {3480, 390, 900, 255}, "начиная с:"},
        {&Form1::date1, "date1", &Form1::Frame6, {4440, 360, 975, 285}},
        {&Form1::Label17, "Label17", &Form1::Frame6, {4440, 600, 1095, 255}, "дд.мм.гггг"},
        {&Form1::Command1, "Command1", &Form1::Frame6, {5450, 360, 375, 375}},
        {&Form1::time1, "time1", &Form1::Frame6, {5880, 360, 495, 285}},
        {&Form1::Label16, "Label16", &Form1::Frame6, {5880, 600, 615, 255}, "чч:мм"},
        {&Form1::show1, "show1", nullptr, {240, 6720, 3495, 255}, "Скрыть окно программы-монитора", "Окно монитора будет невидимо на экране и в панели задач"},
        {&Form1::login_start, "login_start", nullptr, {240, 6990, 3900, 255}, "Запускать монитор при входе в систему", "Монитор из этой папки будет запускаться сам, когда вы входите в систему. Действует сразу, без сохранения задания"},
        {&Form1::catch_up, "catch_up", nullptr, {4200, 6990, 2535, 255}, "Навёрстывать пропущенное", "Пункт, время которого прошло, пока монитор не работал, будет скопирован один раз сразу; недоступное место назначения монитор подождёт"},
        {&Form1::Copy_now, "Copy_now", nullptr, {6840, 5880, 2175, 495}, "Выполнить выбранное", "Немедленное выполнение выбранного  пункта задания"},
        {&Form1::copies, "copies", nullptr, {5280, 6675, 1455, 315}, "Копии…", "Копии выбранного пункта: восстановление файлов и проверка копий"},
        {&Form1::reports, "reports", nullptr, {3840, 6675, 1335, 315}, "Отчёты…", "Сообщать о копиях по адресу…: итог каждого копирования уходит на веб-адрес сервиса оповещений, который заметит и сбой, и молчание компьютера"},
        {&Form1::copy_status, "copy_status", nullptr, {240, 7290, 8775, 255}},
        {&Form1::stop_copy, "stop_copy", nullptr, {7815, 7260, 1200, 315}, "Остановить", "Остановка выполняемого копирования выбранного пункта"},
        {&Form1::save_task, "save_task", nullptr, {6840, 6480, 2175, 495}, "Сохранить задание", "Сохранение выделенного пункта задания"},
        {&Form1::monitor_state, "monitor_state", nullptr, {240, 7620, 6495, 255}},
        {&Form1::end_monitor, "end_monitor", nullptr, {6840, 7590, 2175, 315}, "Завершить монитор", "Завершение монитора, работающего из этой папки без окна"},
    };
    // clang-format on
    setFont(window_font());
    const auto make = [this](std::span<const window_row> rows) {
        for (const window_row& row : rows) {
            QWidget* parent = this;
            if (row.parent != nullptr) {
                parent = this->*row.parent;
            }
            make_control(*this, row.member, parent, QString::fromLatin1(row.name), row.place,
                         row.caption, QString::fromUtf8(row.tooltip));
        }
    };
    make(task_frame);
    create_destination_panels();
    make(lower_part);

    spisok->setSelectionMode(QAbstractItemView::SingleSelection);
    Line1->setFrameShape(QFrame::HLine);
    Line1->setFrameShadow(QFrame::Sunken);
    modeOption1->setChecked(true);
    chastotaCombo2->addItems({QStringLiteral("один раз"), QStringLiteral("ежедневно"),
                              QStringLiteral("раз в 2 дня"), QStringLiteral("раз в 3 дня"),
                              QStringLiteral("раз в 4 дня"), QStringLiteral("раз в 5 дней"),
                              QStringLiteral("кроме Cб и Вс"), QStringLiteral("кроме Вс"),
                              QStringLiteral("еженедельно"), QStringLiteral("ежемесячно")});
    chastotaCombo2->setCurrentIndex(-1);
    Label15->setAlignment(Qt::AlignRight | Qt::AlignTop);
    copy_status->setTextFormat(Qt::RichText);
    copy_status->setWordWrap(true);
    copy_status->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label17->setFont(hint_font());
    Label16->setFont(hint_font());
    Command1->setIcon(QIcon(QPixmap(calendar_glyph_xpm)));
    Command1->setIconSize(QSize(16, 17));
    for (QWidget* control : schedule_controls()) {
        control->setEnabled(false);
    }
}

// As twips followed the system's font, the arrangement follows this font: every length grows as
// its line is taller than the 13 pixels of the 8-point font at 96 dpi the window was laid out
// for. A control whose text still needs more room is given it, across from its aligned edge.
void Form1::fit_to_font() {
    const double factor = std::max(1.0, fontMetrics().height() / 13.0);
    scale_ = {factor, factor};
    for (QWidget* control : findChildren<QWidget*>()) {
        const QVariant place = control->property(twips_property);
        if (!place.isValid()) {
            continue;
        }
        const QRect twips = place.toRect();
        QRect room = pixel_rect({twips.left(), twips.top(), twips.width(), twips.height()}, scale_);
        const QSize whole = control == copy_status ? QSize() : whole_text_size(control);
        if (whole.width() > room.width()) {
            const auto* label = qobject_cast<const QLabel*>(control);
            if (label != nullptr && label->alignment().testFlag(Qt::AlignRight)) {
                room.setLeft(room.right() + 1 - whole.width());
            } else {
                room.setWidth(whole.width());
            }
        }
        room.setHeight(std::max(room.height(), whole.height()));
        control->setGeometry(room);
    }
    setFixedSize(pixels_across(window_width, scale_), pixels_down(window_height, scale_));
}

void Form1::create_destination_panels() {
    // clang-format off
    static constexpr destination_row<destination> panel[] = {
        // Shorter than the archive's line, to leave room for the remote's button beside it.
        {&destination::path, "path", {{{120, 240, 5355, 285}, {120, 1800, 5355, 285}}}, nullptr, "Путь к \"хранилищу\" резервных копий №%1"},
        {&destination::remote, "remote", {{{5580, 240, 1395, 375}, {5580, 1800, 1395, 375}}}, "Удалённое…", "Удалённое хранилище: другой компьютер или облако через rclone"},
        {&destination::add, "add", {{{7080, 240, 1455, 375}, {7080, 1800, 1455, 375}}}, "Добавить", "Добавление пути хранения резервной копии"},
        // The count's caption ends before its box, so that the box never covers its colon.
        {&destination::label, "label", {{{60, 630, 2910, 255}, {60, 2190, 2910, 255}}}, "Количество хранимых копий (1-30):"},
        {&destination::copys, "copys", {{{3000, 600, 375, 285}, {3000, 2160, 375, 285}}}, "1"},
        {&destination::UpDown, "UpDown", {{{3360, 600, 285, 270}, {3360, 2175, 285, 270}}}},
        {&destination::allcopysCheck, "allcopysCheck", {{{3720, 600, 2055, 255}, {3720, 2160, 1935, 255}}}, "Хранить все копии", "Сохранение всех копий(активируется опция добавление даты к резервной копии)"},
        // As tall as the other check boxes: at 13 pixels the caption's lower edge was cut.
        {&destination::dateCheck, "dateCheck", {{{5640, 600, 2895, 255}, {5640, 2160, 2895, 255}}}, "Добавить дату создания копии"},
        {&destination::arcCheck, "arcCheck", {{{120, 960, 7455, 255}, {120, 2520, 7695, 255}}}, "Архивировать (Путь к архиватору БЕЗ кавычек и параметры БЕЗ путей к файлам)"},
        // Shortened for the thinning button, in the remote button's column.
        {&destination::arc, "arc", {{{120, 1320, 5115, 285}, {120, 2880, 5115, 285}}}, nullptr, "Путь и парамнтры архиватора"},
        {&destination::thin, "thin", {{{5340, 1290, 1605, 345}, {5340, 2850, 1605, 345}}}, "Прореживать…", "Хранить копии по возрасту, а не по количеству: самую новую копию каждого из последних дней, недель, месяцев и лет"},
        {&destination::linkCheck, "linkCheck", {{{7020, 1335, 1620, 255}, {7020, 2895, 1620, 255}}}, "Не дублировать", "Файлы, не изменившиеся со времени прошлой копии, не копируются заново: новая копия ссылается на них (жёсткие ссылки). Для копий папки с датой, без архивирования"},
    };
    // clang-format on
    for (std::size_t k = 0; k < destinations_.size(); ++k) {
        destination& d = destinations_[k];
        const QString number = QString::number(k + 1);
        for (const destination_row<destination>& row : panel) {
            QString tooltip = QString::fromUtf8(row.tooltip);
            if (tooltip.contains(QLatin1String("%1"))) {
                tooltip = tooltip.arg(number);
            }
            make_control(d, row.member, Frame2, QString::fromLatin1(row.field) + number,
                         row.places.at(k), row.caption, tooltip);
        }
        d.label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        // The count's box takes digits; the arrow keys step the spinner as its arrows do.
        d.copys->setValidator(new QIntValidator(0, 99, d.copys));
        set_up_spinner(d.UpDown);
        d.arc->setEnabled(false);
    }
}

std::array<QWidget*, 8> Form1::schedule_controls() const {
    return {chastotaCombo2, Label15, date1, time1, Label16, Label17, Command1, catch_up};
}

// The calendar is the costliest control to build and is hidden until first asked for, so it is
// built then: the window opens sooner.
QCalendarWidget* Form1::month_view() {
    if (MonthView1 == nullptr) {
        MonthView1 = new QCalendarWidget(this);
        MonthView1->setObjectName(QStringLiteral("MonthView1"));
        MonthView1->setGeometry(pixel_rect(calendar_place, scale_));
        MonthView1->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        MonthView1->setLocale(QLocale(QLocale::Russian, QLocale::Russia));
        MonthView1->setFirstDayOfWeek(Qt::Monday);
        MonthView1->setAutoFillBackground(true);
        // A day's cell is by default never narrower than the font's widest glyph, and with the
        // Windows fonts seven of those do not fit the box: Monday's column would be cut off.
        auto* days = MonthView1->findChild<QTableView*>();
        days->horizontalHeader()->setMinimumSectionSize(1);
        days->verticalHeader()->setMinimumSectionSize(1);
        connect(MonthView1, &QCalendarWidget::clicked, this,
                [this](QDate day) { on_MonthView1_date(day); });
        // From the keyboard: Enter takes the day, Escape closes the calendar as it was.
        connect(MonthView1, &QCalendarWidget::activated, this,
                [this](QDate day) { on_MonthView1_date(day); });
        auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), MonthView1);
        close->setContext(Qt::WidgetWithChildrenShortcut);
        connect(close, &QShortcut::activated, this, [this] { close_calendar(); });
    }
    return MonthView1;
}

} // namespace telmaris::config
