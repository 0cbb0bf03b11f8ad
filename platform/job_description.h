#pragma once

#include "platform/file_ops.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

// A job's description file, created fresh and held by whoever runs the job: by the starter until
// the job runner has it, then by the runner until the job has ended. One that nobody holds and
// that has no outcome belongs to a runner that died.
namespace telmaris::platform {

class held_description {
public:
    /// `text` written whole at `path`, held; nothing when a file of that name is already there
    /// or it cannot be written. Its name is durable at once, or, deferred, at the caller's
    /// flush_folder of several descriptions (Windows writes it through either way).
    static std::unique_ptr<held_description> create(const std::filesystem::path& path,
                                                    std::string_view text,
                                                    folder_flush flush = folder_flush::at_once);
    /// Holds the description at `path` when nobody else does, so that no runner takes it while
    /// its job is settled; nothing when somebody holds it or it is gone. Read it before: on
    /// Windows a taken description cannot be opened again, only deleted.
    static std::unique_ptr<held_description> take_abandoned(const std::filesystem::path& path);
    held_description(const held_description&) = delete;
    held_description& operator=(const held_description&) = delete;
    /// Lets go; a runner that was handed the description keeps holding it.
    ~held_description();

    /// The open file as the system names it (a descriptor or a HANDLE), to hand to the runner.
    std::intptr_t native() const { return native_; }

private:
    explicit held_description(std::intptr_t native) : native_(native) {}
    std::intptr_t native_;
};

/// Whether somebody holds the description file at `path`.
bool description_is_held(const std::filesystem::path& path);

} // namespace telmaris::platform
