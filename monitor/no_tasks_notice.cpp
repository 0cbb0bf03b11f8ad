#include "monitor/no_tasks_notice.h"

#include <QApplication>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QString>

namespace telmaris::monitor {

void message_box_notice::show(QWidget* parent) {
    // A task removed between the read that chose a run without widgets and the start-up's load
    // cannot be told in a box; the run's exit status still tells it.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr) {
        return;
    }
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Monitor"), QStringLiteral("нет заданий"),
                    QMessageBox::Ok, parent);
    // Wide enough for its title to show whole beside the title bar's buttons.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(new QSpacerItem(260, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    // Its owner is never shown before it, so it is centred on the screen rather than on that.
    box.adjustSize();
    if (const QScreen* screen =
            parent != nullptr ? parent->screen() : QGuiApplication::primaryScreen()) {
        QRect placed = box.frameGeometry();
        placed.moveCenter(screen->availableGeometry().center());
        box.move(placed.topLeft());
    }
    box.exec();
}

} // namespace telmaris::monitor
