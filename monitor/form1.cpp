#include "monitor/form1.h"

#include "resources/telmaris.xpm"
#include "resources/twips.h"

#include <QCloseEvent>
#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QString>
#include <utility>

namespace telmaris::monitor {

Form1::Form1(monitor_session& session, QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      dejur(new QLabel(QStringLiteral("Программа находится в режиме ожидания"), this)),
      last_copy(new QLabel(this)), failures(new QLabel(this)), next_due(new QLabel(this)),
      Command1(new QPushButton(QStringLiteral("Перечитать задание"), this)), session_(session) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Telmaris - монитор v 1.2"));
    setWindowIcon(QIcon(QPixmap(telmaris_xpm)));
    setFixedSize(pixels(5520), pixels(2085));

    dejur->setObjectName(QStringLiteral("dejur"));
    dejur->setGeometry(pixels(720), pixels(240), pixels(4575), pixels(375));
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setPointSizeF(9.75);
    dejur->setFont(font);

    // The status lines sit between the waiting text and the button.
    const std::pair<QLabel*, const char*> status_lines[] = {
        {last_copy, "last_copy"}, {failures, "failures"}, {next_due, "next_due"}};
    int top = pixels(660);
    for (const auto& [label, name] : status_lines) {
        label->setObjectName(QString::fromLatin1(name));
        label->setGeometry(pixels(720), top, pixels(4575), pixels(240));
        top += pixels(240);
    }

    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setGeometry(pixels(1200), pixels(1440), pixels(3135), pixels(375));
    connect(Command1, &QPushButton::clicked, &session_, &monitor_session::reread);
    connect(&session_, &monitor_session::running_items, this,
            [this](bool running) { setEnabled(!running); });
    connect(&session_, &monitor_session::status_changed, this, &Form1::show_status);
    show_status();
}

void Form1::closeEvent(QCloseEvent* event) {
    event->accept();
    Q_EMIT closed();
}

void Form1::show_status() {
    const run_status& status = session_.status();
    last_copy->setText(QString::fromStdString(status.last_copy_text()));
    failures->setText(QString::fromStdString(status.failures_text()));
    next_due->setText(QString::fromStdString(status.next_text()));
    // A failure stays red until the item that failed has copied again.
    const QString colour = status.shows_failure() ? QStringLiteral("color: #c00000;") : QString();
    last_copy->setStyleSheet(colour);
    failures->setStyleSheet(colour);
}

} // namespace telmaris::monitor
