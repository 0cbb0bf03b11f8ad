#pragma once

namespace telmaris::platform {

/// Lets another of the user's programs bring its window in front of this one's. Windows keeps the
/// foreground for the program the user last started; the desktops of Linux leave it to the
/// window manager, and there this does nothing.
void let_others_take_the_foreground();

} // namespace telmaris::platform
