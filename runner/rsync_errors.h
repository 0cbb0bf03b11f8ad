#pragma once

#include "runner/cp_errors.h"

#include <optional>
#include <string_view>
#include <vector>

// What rsync's error output says went wrong, read from its messages in a UTF-8 locale: their
// words are rsync's own in every locale, names stand in double quotes as they are, and only bytes
// that are no printable text are written as \#ooo.
namespace telmaris::runner {

/// The files rsync's `errors` name as unreadable or vanished, when every line of them says that
/// of an entry below `source_folder` (the source folder with its trailing '/', as rsync was
/// given it), beside rsync's closing line that some files were not transferred; nothing when any
/// line says anything else, or none names a file.
std::optional<std::vector<unread_file>> files_rsync_could_not_read(std::string_view errors,
                                                                   std::string_view source_folder);

} // namespace telmaris::runner
