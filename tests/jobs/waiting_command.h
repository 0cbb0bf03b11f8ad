#pragma once

#include "jobs/command.h"

#include <filesystem>

namespace telmaris::test {

/// A command, as a job runs it on this system, that does nothing until the file `go` exists and
/// then succeeds: a copy that takes as long as the test wants.
jobs::command waiting_command(const std::filesystem::path& go);

} // namespace telmaris::test
