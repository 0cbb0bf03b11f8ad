#pragma once

#include "config/copies_model.h"

#include <QByteArray>
#include <optional>
#include <vector>

namespace telmaris::config {

/// The entries of rclone's JSON listing (`lsjson`); nothing when the output is not one.
std::optional<std::vector<remote_entry>> parse_remote_listing(const QByteArray& output);

} // namespace telmaris::config
