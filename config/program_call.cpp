/*
 * Runs one program through QProcess and turns its end, a failed start or a passed limit into a
 * program_answer. The three paths meet in finish, which empties done_, so the first to arrive is
 * the one reported. Signals and timer need the thread's event loop to be running.
 */
#include "config/program_call.h"

#include "config/control_values.h"

#include <QProcess>
#include <QStringList>
#include <QTimer>

namespace telmaris::config {

program_call::program_call(const std::string& program, const std::vector<std::string>& args,
                           std::function<void(const program_answer&)> done, QObject* parent,
                           std::optional<std::chrono::milliseconds> limit)
    : QObject(parent), process_(new QProcess(this)), done_(std::move(done)) {
    QStringList arguments;
    for (const std::string& arg : args) {
        arguments.append(qt_text(arg));
    }
    process_->setStandardInputFile(QProcess::nullDevice());
    connect(process_, &QProcess::finished, this, [this](int status, QProcess::ExitStatus how) {
        program_answer answer;
        // A crashed program has no meaningful exit code, so -1 is reported for it.
        answer.status = how == QProcess::NormalExit ? status : -1;
        answer.output = process_->readAllStandardOutput();
        answer.errors = process_->readAllStandardError();
        finish(std::move(answer));
    });
    // Queued: a program that is not there is told after start returns, as an answer is.
    connect(
        process_, &QProcess::errorOccurred, this,
        [this](QProcess::ProcessError error) {
            // A crash raises this signal too, but it is left to finished, which also has the
            // output.
            if (error == QProcess::FailedToStart) {
                finish({task_text(process_->errorString()), -1, {}, {}, false});
            }
        },
        Qt::QueuedConnection);
    if (limit) {
        QTimer::singleShot(*limit, this, [this] {
            stop();
            finish({std::nullopt, -1, {}, {}, true});
        });
    }
    process_->start(qt_text(program), arguments);
}

program_call::~program_call() {
    done_ = nullptr;
    stop();
}

void program_call::stop() {
    // Disconnected before the kill: waitForFinished can emit finished itself, and that answer
    // would reach finish ahead of the timed-out one.
    process_->disconnect(this);
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(1000);
    }
}

void program_call::finish(program_answer answer) {
    // Taken first: the callback may delete this call.
    const std::function<void(const program_answer&)> done = std::exchange(done_, nullptr);
    if (done) {
        done(answer);
    }
}

} // namespace telmaris::config
