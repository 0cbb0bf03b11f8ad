// Whether a Monitor runs on this program folder: Config's words of catching up hold only then,
// and a Monitor without a window can be ended only from here.
#include "config/form1.h"

#include <QLabel>
#include <QPushButton>

namespace telmaris::config {

void Form1::show_monitor() {
    const taskstore::monitor_presence now = model_.monitor();
    if (shown_monitor_ == now) {
        return;
    }
    shown_monitor_ = now;
    switch (now) {
    case taskstore::monitor_presence::none:
        monitor_state->setText(QStringLiteral("Монитор не запущен"));
        break;
    case taskstore::monitor_presence::shown:
        monitor_state->setText(QStringLiteral("Монитор работает"));
        break;
    case taskstore::monitor_presence::hidden:
        monitor_state->setText(QStringLiteral("Монитор работает (окно скрыто)"));
        break;
    }
    end_monitor->setVisible(now == taskstore::monitor_presence::hidden);
    end_monitor->setEnabled(true);
    // The status line's "будет наверстано" follows whether a Monitor runs.
    show_copy_status();
}

} // namespace telmaris::config
