/*
 * Builds a shell polling loop that takes the path as $0, so it needs no escaping.
 */
#include "tests/jobs/waiting_command.h"

namespace telmaris::test {

jobs::command waiting_command(const std::filesystem::path& go) {
    return {{"sh", "-c", "while [ ! -e \"$0\" ]; do sleep 0.05; done", go.string()},
            jobs::window_style::hidden};
}

} // namespace telmaris::test
