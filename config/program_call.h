#pragma once

#include <QByteArray>
#include <QObject>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QProcess;

namespace telmaris::config {

/// How a program run from a window ended.
struct program_answer {
    std::optional<std::string> start_error; ///< why it could not be started, when it was not
    int status = 0;
    QByteArray output;
    QByteArray errors;
    bool timed_out = false; ///< ended by the call because it ran past its limit
};

/// A program (rclone, an archiver) run in the background, started directly with nothing to read
/// on its input, so that the window's thread never waits on it; `done` is called once when it
/// ends or has run past `limit`, never from within the constructor. Deleting the call ends the
/// program and calls nothing.
class program_call final : public QObject {
public:
    program_call(const std::string& program, const std::vector<std::string>& args,
                 std::function<void(const program_answer&)> done, QObject* parent,
                 std::optional<std::chrono::milliseconds> limit = std::nullopt);
    ~program_call() override;

private:
    void finish(program_answer answer);
    void stop();

    QProcess* process_ = nullptr;
    std::function<void(const program_answer&)> done_;
};

} // namespace telmaris::config
