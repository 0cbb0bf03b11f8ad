/*
 * Shows the session's status as a column of labels and passes the clicks of the two buttons to the
 * session. The constructor once, and then each status_changed signal, runs show_status(), which
 * takes texts and colours from the session and calls lay_out() last, since the layout is measured
 * from the new texts. lay_out() stacks the lines that have text and fixes the window's size around
 * them. Closing the window just emits closed(); ending the program is left to whoever listens.
 */
#include "monitor/form1.h"

#include "resources/program_icon.h"
#include "resources/twips.h"

#include <QCloseEvent>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <string>
#include <utility>

namespace telmaris::monitor {

namespace {

QString qt_text(const std::string& text) {
    return QString::fromStdString(text);
}

// Each line is shown whole: hidden while it has nothing to say, else as tall and wide as its text.
int place(QLabel* label, int left, int top, int width, int least_height) {
    label->setVisible(!label->text().isEmpty());
    // isHidden() tells what was set on the label itself; isVisible() would also be false for a
    // label with text while the window is not shown yet, as in the constructor's layout.
    if (label->isHidden()) {
        return top;
    }
    // A label at 100 with a least height of 16 and a hint of 32 returns 132 as the next line's
    // top; an empty one returns 100 and leaves no gap.
    const int height = std::max(least_height, label->sizeHint().height());
    label->setGeometry(left, top, width, height);
    return top + height;
}

} // namespace

// The labels and buttons are children of this widget, which deletes them; the session is held by
// reference and must outlive the form.
Form1::Form1(monitor_session& session, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      dejur(new QLabel(this)), progress(new QLabel(this)),
      stop_copies(new QPushButton(QStringLiteral("Остановить"), this)), last_copy(new QLabel(this)),
      last_target(new QLabel(this)), failures(new QLabel(this)), failing(new QLabel(this)),
      late(new QLabel(this)), next_due(new QLabel(this)),
      Command1(new QPushButton(QStringLiteral("Перечитать задание"), this)), session_(session) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Telmaris - монитор v 1.2"));
    setWindowIcon(program_icon());

    dejur->setObjectName(QStringLiteral("dejur"));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    dejur->setFont(font);
    const std::pair<QLabel*, const char*> status_lines[] = {
        {progress, "progress"}, {last_copy, "last_copy"}, {last_target, "last_target"},
        {failures, "failures"}, {failing, "failing"},     {late, "late"},
        {next_due, "next_due"}};
    for (const auto& [label, name] : status_lines) {
        label->setObjectName(QString::fromLatin1(name));
    }
    Command1->setObjectName(QStringLiteral("Command1"));
    stop_copies->setObjectName(QStringLiteral("stop_copies"));
    stop_copies->setToolTip(QStringLiteral("Остановка выполняемого копирования"));

    connect(Command1, &QPushButton::clicked, &session_, &monitor_session::reread);
    connect(stop_copies, &QPushButton::clicked, &session_, &monitor_session::stop_copies);
    connect(&session_, &monitor_session::status_changed, this, &Form1::show_status);
    // The signal tells of later changes only, so the state at construction is shown here, which
    // also gives the window its first size.
    show_status();
}

void Form1::closeEvent(QCloseEvent* event) {
    event->accept();
    Q_EMIT closed();
}

void Form1::show_status() {
    const run_status& status = session_.status();
    dejur->setText(qt_text(status.activity_text()));
    // Several lines share one label, joined by line breaks; with no lines the text is empty and
    // place() hides the label.
    QStringList progress_lines;
    for (const std::string& line : session_.progress_texts()) {
        progress_lines.append(qt_text(line));
    }
    progress->setText(progress_lines.join(QLatin1Char('\n')));
    last_copy->setText(qt_text(status.last_copy_text()));
    last_target->setText(qt_text(status.last_target_text()));
    failures->setText(qt_text(status.failures_text()));
    QStringList failing_lines;
    for (const std::string& line : status.failing_texts()) {
        failing_lines.append(qt_text(line));
    }
    failing->setText(failing_lines.join(QLatin1Char('\n')));
    QStringList late_lines;
    for (const std::string& line : status.late_texts()) {
        late_lines.append(qt_text(line));
    }
    late->setText(late_lines.join(QLatin1Char('\n')));
    next_due->setText(qt_text(status.next_text()));
    // A failure stays red until the item that failed has copied again; the last copy is red
    // when it failed itself.
    const QString red = QStringLiteral("color: #c00000;");
    // An empty style sheet brings back the default colour, so a red left from an earlier status is
    // cleared here.
    const QString failure_colour = status.shows_failure() ? red : QString();
    failures->setStyleSheet(failure_colour);
    failing->setStyleSheet(failure_colour);
    late->setStyleSheet(status.shows_late() ? red : QString());
    const QString last_colour = status.last_copy_failed() ? red : QString();
    last_copy->setStyleSheet(last_colour);
    last_target->setStyleSheet(last_colour);
    lay_out();
}

void Form1::lay_out() {
    const int left = pixels(720);
    int width = pixels(4575);
    for (const QLabel* label :
         {dejur, progress, last_copy, last_target, failures, failing, late, next_due}) {
        if (!label->text().isEmpty()) {
            width = std::max(width, label->sizeHint().width());
        }
    }
    const int window_width = std::max(pixels(5520), left + width + pixels(225));

    int top = place(dejur, left, pixels(240), width, pixels(375)) + pixels(45);
    top = place(progress, left, top, width, pixels(240));
    // A stop is offered only while there is a copy to stop.
    const bool can_stop = !progress->isHidden();
    // place() has just set whether progress is hidden, so the answer fits the present texts; asked
    // before that call, it would be the last layout's.
    stop_copies->setVisible(can_stop);
    if (can_stop) {
        const QSize hint = stop_copies->sizeHint();
        stop_copies->setGeometry(left, top + pixels(45), std::max(pixels(1500), hint.width()),
                                 std::max(pixels(375), hint.height()));
        // QRect::bottom() is the last row inside the button: at top 100 and height 25 it is 124,
        // so 1 is added to reach the first free row.
        top = stop_copies->geometry().bottom() + 1 + pixels(90);
    }
    for (QLabel* label : {last_copy, last_target, failures, failing, late, next_due}) {
        top = place(label, left, top, width, pixels(240));
    }
    const QSize button(std::max(pixels(3135), Command1->sizeHint().width()),
                       std::max(pixels(375), Command1->sizeHint().height()));
    // The button stays where it was in the window's own width, centred as the window grows.
    Command1->setGeometry(pixels(1200) + (window_width - pixels(5520)) / 2, top + pixels(60),
                          button.width(), button.height());
    // Minimum and maximum size are both set, so the window also shrinks back when lines go away.
    setFixedSize(window_width,
                 std::max(pixels(2085), Command1->geometry().bottom() + 1 + pixels(270)));
}

} // namespace telmaris::monitor
