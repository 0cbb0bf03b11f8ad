#include "monitor/no_tasks_notice.h"

#include <QMessageBox>
#include <QString>

namespace telmaris::monitor {

void message_box_notice::show(QWidget* parent) {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Monitor"), QStringLiteral("нет заданий"),
                    QMessageBox::Ok, parent);
    box.exec();
}

} // namespace telmaris::monitor
