#pragma once

#include "platform/file_lock.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace telmaris::taskstore {

/// The two windowed programs, each run once per program folder.
enum class windowed_program { config, monitor };

/// The lock the running program holds for its whole life, `config.lock` or `monitor.lock`, and
/// the file a later start leaves to call it to the front, `config.front` or `monitor.front`.
std::string_view instance_lock_name(windowed_program program);
std::string_view front_request_name(windowed_program program);

/// A start of `program` in a program folder: the one running there, holding its lock (which goes
/// with its process), or a later start that has asked the running one to the front and is to end
/// without touching anything else. Where no lock file can be made (a read-only folder) the start
/// runs, with nothing to coordinate with.
struct instance_claim {
    bool another_runs = false;
    std::unique_ptr<platform::file_lock> lock; ///< held while this start is the one running
};

instance_claim claim_instance(const std::filesystem::path& folder, windowed_program program);

/// Whether a later start asked the running `program` to the front since the last look; the
/// request is removed, so that each is answered once.
bool take_front_request(const std::filesystem::path& folder, windowed_program program);

} // namespace telmaris::taskstore
