#include "resources/front_request_watch.h"

#include <QTimer>
#include <QWidget>
#include <utility>

namespace telmaris {

front_request_watch::front_request_watch(std::filesystem::path folder,
                                         taskstore::windowed_program program, QWidget* window)
    : folder_(std::move(folder)), program_(program), window_(window), timer_(new QTimer(this)) {
    connect(timer_, &QTimer::timeout, this, &front_request_watch::look);
    timer_->start(500);
    // A request left before this start, or by a start racing it, is answered at once.
    look();
}

void front_request_watch::look() {
    if (!taskstore::take_front_request(folder_, program_) || window_ == nullptr) {
        return;
    }
    // Un-minimised, but a maximised window stays maximised.
    window_->setWindowState((window_->windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    window_->show();
    window_->raise();
    window_->activateWindow();
}

} // namespace telmaris
