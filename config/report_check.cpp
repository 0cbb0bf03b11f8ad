/*
 * Posts a short fixed text to a report address on a detached thread, puts the answer into words
 * there, and hands those words to the application's thread as a queued call.
 */
#include "config/report_check.h"

#include "config/control_values.h"
#include "platform/http_post.h"
#include "taskstore/report_address.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <chrono>
#include <thread>

namespace telmaris::config {

void send_test_report(QObject* owner, const std::string& url,
                      std::function<void(const QString&)> told) {
    // The address and the callback are captured by value because the thread outlasts this function
    // and its reference parameters.
    std::thread([url, owner = QPointer<QObject>(owner), told = std::move(told)] {
        const platform::http_answer answer = platform::post_text(
            url, "Проверка из Telmaris: отчёты о копиях будут приходить по этому адресу.\n",
            std::chrono::seconds(10));
        const QString text = qt_text(taskstore::report_answer_text(answer, url));
        // The application outlives any window; the answer is dropped if its window has gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [owner, told, text] {
                // Tested inside the queued call, for the window can go while the call waits in the
                // queue.
                if (owner) {
                    told(text);
                }
            },
            Qt::QueuedConnection);
    }).detach();
}

} // namespace telmaris::config
