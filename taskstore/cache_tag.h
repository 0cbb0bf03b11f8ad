#pragma once

#include <filesystem>
#include <string_view>

// A folder that says it holds only a cache (browsers, cargo, ccache write one): a file named
// CACHEDIR.TAG in it whose text begins with the one signature every writer uses.
namespace telmaris::taskstore {

inline constexpr std::string_view cache_tag_name = "CACHEDIR.TAG";
inline constexpr std::string_view cache_tag_signature =
    "Signature: 8a477f597d28d172789f06886806bc55";

/// Whether a tag file's first bytes are the signature.
bool begins_with_cache_signature(std::string_view head);

/// Whether `folder` holds a plain file CACHEDIR.TAG beginning with the signature; a link named
/// so, or a file that cannot be read, is no tag.
bool holds_cache_tag(const std::filesystem::path& folder);

} // namespace telmaris::taskstore
