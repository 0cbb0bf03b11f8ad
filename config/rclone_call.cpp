/*
 * Runs one rclone process without blocking and turns its end into a single answer; the listing
 * parser beside it reads what such a run prints. A normal end, a crash and a failed start all pass
 * through finish, which empties the callback before using it, so it cannot run twice.
 */
#include "config/rclone_call.h"

#include "config/control_values.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>

namespace telmaris::config {

rclone_call::rclone_call(const std::string& rclone, const std::vector<std::string>& args,
                         std::function<void(const rclone_answer&)> done, QObject* parent)
    : QObject(parent), process_(new QProcess(this)), done_(std::move(done)) {
    QStringList arguments;
    for (const std::string& arg : args) {
        arguments.append(qt_text(arg));
    }
    // Anything rclone tries to read meets the end of input at once, so a question cannot keep it
    // waiting.
    process_->setStandardInputFile(QProcess::nullDevice());
    connect(process_, &QProcess::finished, this, [this](int status, QProcess::ExitStatus how) {
        rclone_answer answer;
        // After a crash the exit code means nothing, so -1 stands in for it.
        answer.status = how == QProcess::NormalExit ? status : -1;
        answer.output = process_->readAllStandardOutput();
        answer.errors = process_->readAllStandardError();
        finish(std::move(answer));
    });
    // Queued: a program that is not there is told after start returns, as an answer is.
    connect(
        process_, &QProcess::errorOccurred, this,
        [this](QProcess::ProcessError error) {
            // Only a failed start has no finished signal to follow it; a crash raises both and is
            // answered there.
            if (error == QProcess::FailedToStart) {
                finish({task_text(process_->errorString()), -1, {}, {}});
            }
        },
        Qt::QueuedConnection);
    process_->start(qt_text(rclone), arguments);
}

rclone_call::~rclone_call() {
    // The callback and the signals are cut off before the kill, since waiting for the process can
    // emit finished while this object is being destroyed.
    done_ = nullptr;
    process_->disconnect(this);
    if (process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(1000);
    }
}

void rclone_call::finish(rclone_answer answer) {
    // Taken first: the callback may delete this call.
    const std::function<void(const rclone_answer&)> done = std::exchange(done_, nullptr);
    if (done) {
        done(answer);
    }
}

// All or nothing: an element that is no object, or has no Path, rejects the whole listing. An
// empty array is a valid listing with no entries.
std::optional<std::vector<remote_entry>> parse_remote_listing(const QByteArray& output) {
    QJsonParseError error{};
    const QJsonDocument listing = QJsonDocument::fromJson(output, &error);
    if (error.error != QJsonParseError::NoError || !listing.isArray()) {
        return std::nullopt;
    }
    std::vector<remote_entry> entries;
    for (const QJsonValue& value : listing.array()) {
        const QJsonObject object = value.toObject();
        const QString path = object.value(QLatin1String("Path")).toString();
        if (path.isEmpty()) {
            return std::nullopt;
        }
        remote_entry entry;
        entry.path = task_text(path);
        entry.folder = object.value(QLatin1String("IsDir")).toBool();
        // A negative size becomes 0; cast straight to unsigned, -1 would be the largest possible
        // number.
        entry.size = static_cast<std::uintmax_t>(
            std::max<qint64>(0, object.value(QLatin1String("Size")).toInteger()));
        entry.modified =
            QDateTime::fromString(object.value(QLatin1String("ModTime")).toString(), Qt::ISODate)
                .toSecsSinceEpoch();
        entries.push_back(std::move(entry));
    }
    return entries;
}

} // namespace telmaris::config
