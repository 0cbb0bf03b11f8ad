#pragma once

#include "config/copies_model.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QProcess;

namespace telmaris::config {

/// How an rclone run ended.
struct rclone_answer {
    std::optional<std::string> start_error; ///< why it could not be started, when it was not
    int status = 0;
    QByteArray output;
    QByteArray errors;
};

/// rclone run in the background, started directly with nothing to read on its input, so that
/// the window's thread never waits on a remote; `done` is called once when it ends, never from
/// within the constructor. Deleting the call ends rclone and calls nothing.
class rclone_call final : public QObject {
public:
    rclone_call(const std::string& rclone, const std::vector<std::string>& args,
                std::function<void(const rclone_answer&)> done, QObject* parent);
    ~rclone_call() override;

private:
    void finish(rclone_answer answer);

    QProcess* process_ = nullptr;
    std::function<void(const rclone_answer&)> done_;
};

/// The entries of rclone's JSON listing (`lsjson`); nothing when the output is not one.
std::optional<std::vector<remote_entry>> parse_remote_listing(const QByteArray& output);

} // namespace telmaris::config
