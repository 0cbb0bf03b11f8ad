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

/// Whether a Monitor runs on a program folder, and whether it shows its window.
enum class monitor_presence { none, shown, hidden };

/// How the Monitor of `folder` stands now: its lock held by a live process, and the mark a
/// Monitor without a window leaves (`monitor.hidden`). Takes nothing from a Monitor starting.
monitor_presence running_monitor(const std::filesystem::path& folder);

/// The running Monitor marks whether it has no window (hidden or run-once), for Config to tell.
/// A mark left by one that died means nothing without its lock.
void mark_monitor_windowless(const std::filesystem::path& folder, bool windowless);

/// Config's request that the running Monitor end, as its own "Завершить" ends it (`monitor.end`);
/// the Monitor takes it as it takes a front request. A Monitor starting removes a stale one.
void ask_monitor_to_end(const std::filesystem::path& folder);
bool take_end_request(const std::filesystem::path& folder);

} // namespace telmaris::taskstore
