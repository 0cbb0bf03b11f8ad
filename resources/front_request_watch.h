#pragma once

#include "taskstore/single_instance.h"

#include <QObject>
#include <filesystem>

class QTimer;
class QWidget;

namespace telmaris {

/// The running program's answer to a later start on its folder: twice a second it looks for the
/// request that start left and brings `window` to the front, shown again when it was minimised
/// or hidden in the tray. Without a window (Monitor hidden or run-once) a request is only taken.
class front_request_watch final : public QObject {
    Q_OBJECT

public:
    front_request_watch(std::filesystem::path folder, taskstore::windowed_program program,
                        QWidget* window);

private:
    void look();

    std::filesystem::path folder_;
    taskstore::windowed_program program_;
    QWidget* window_;
    QTimer* timer_;
};

} // namespace telmaris
