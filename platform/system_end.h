#pragma once

#include <functional>

namespace telmaris::platform {

/// The system asking the program to end: a terminate, interrupt or hangup signal on POSIX, the end
/// of the user's session on Windows. Watched from the program's main thread, once.
///
/// On POSIX the signals no longer end the process: they are noted, for `system_end_asked` to
/// tell. On Windows a hidden window hears the session end and calls `at_session_end` there, on
/// the thread that began the watch; the system ends the process soon after, so it is to do at
/// once what the program's own end does.
void watch_system_end(std::function<void()> at_session_end);

/// Whether a signal asked the program to end since the watch began (never on Windows).
bool system_end_asked();

} // namespace telmaris::platform
