#pragma once

#include <QString>
#include <functional>
#include <string>

class QObject;

namespace telmaris::config {

/// Sends one test report to `url` on a thread of its own, never in the window's thread, and
/// tells `told` in `owner`'s thread what came back, in Russian; nothing is told once `owner`
/// has gone.
void send_test_report(QObject* owner, const std::string& url,
                      std::function<void(const QString&)> told);

} // namespace telmaris::config
