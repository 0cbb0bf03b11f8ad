/*
 * Turns rclone's JSON listing into remote_entry values, all or nothing, so that a partly
 * understood listing is not taken for a complete one.
 */
#include "config/rclone_listing.h"

#include "config/control_values.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

namespace telmaris::config {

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
        // A value that is not an object reads as an empty one and is refused here too. An empty
        // array passes and gives an empty list, not nullopt.
        if (path.isEmpty()) {
            return std::nullopt;
        }
        remote_entry entry;
        entry.path = task_text(path);
        entry.folder = object.value(QLatin1String("IsDir")).toBool();
        // A size of -1 would become the largest uintmax_t in the cast, so negative sizes are
        // raised to 0 first.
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
