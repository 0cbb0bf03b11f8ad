#pragma once

#include "jobs/failure_reason.h"

#include <string>

namespace telmaris::taskstore {

/// Why a copy failed, was refused or was skipped, in Russian for the windows, notifications and
/// message boxes: one sentence from the reason's kind and fields, paths as they are written. A
/// reason of unknown kind gives a Russian sentence that hands on its stored English.
std::string reason_text(const jobs::failure_reason& reason);

} // namespace telmaris::taskstore
