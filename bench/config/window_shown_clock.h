#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWindow>
#include <chrono>
#include <cstdio>

// Ends the application once a window of it has been exposed: mapped on an X server and sent its
// first Expose (on the offscreen platform, made visible). The widget's paint is flushed while
// that event is handled, so the zero timer runs once the user could see the window. Prints the
// wall clock of that moment, in microseconds since the epoch, for the script to subtract.
class window_shown_clock final : public QObject {
public:
    explicit window_shown_clock(QCoreApplication& application) : QObject(&application) {
        application.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && !seen_) {
            if (const auto* window = qobject_cast<QWindow*>(watched);
                window && window->isExposed()) {
                seen_ = true;
                QTimer::singleShot(0, this, [] {
                    const auto now = std::chrono::system_clock::now().time_since_epoch();
                    std::printf(
                        "%lld\n",
                        static_cast<long long>(
                            std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
                    std::fflush(stdout);
                    QCoreApplication::quit();
                });
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool seen_ = false;
};
