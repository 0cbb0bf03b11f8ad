/*
 * Polls the folder and the system's signals on one timer until either asks for an end.
 */
#include "monitor/end_requests.h"

#include "platform/system_end.h"
#include "taskstore/single_instance.h"

#include <QTimer>
#include <utility>

namespace telmaris::monitor {

end_requests::end_requests(std::filesystem::path folder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), timer_(new QTimer(this)) {
    taskstore::take_end_request(folder_);
    connect(timer_, &QTimer::timeout, this, &end_requests::look);
    timer_->start(250);
}

void end_requests::look() {
    if (taskstore::take_end_request(folder_) || platform::system_end_asked()) {
        // Stopped first, so that a slot running its own event loop cannot be asked twice.
        timer_->stop();
        Q_EMIT end_asked();
    }
}

} // namespace telmaris::monitor
