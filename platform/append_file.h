#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

// A file that several processes add lines to at once, such as a journal.
namespace telmaris::platform {

/// What a file that became `older` hands on to the fresh one under its name, from its whole text.
using carried_text = std::function<std::string(std::string_view full)>;

/// Appends `text` to the file at `path` in one write, making the file when there is none, so that
/// the texts of two writers never interleave. When the file already holds `limit` bytes or more,
/// it first becomes `older` (replacing it): once, by whichever writer sees it first, and the fresh
/// file under its name begins with what `carried` hands on, before any writer's text. False when
/// the text could not be written whole.
bool append_whole(const std::filesystem::path& path, std::string_view text, std::uintmax_t limit,
                  const std::filesystem::path& older, const carried_text& carried = {});

} // namespace telmaris::platform
