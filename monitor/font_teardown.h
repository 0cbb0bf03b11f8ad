#pragma once

namespace telmaris::monitor {

/// Called before the application ends by a Monitor that made no window: the toolkit's font
/// database, torn down with the application, would otherwise read the system's whole font
/// configuration only to free it.
void skip_font_teardown();

} // namespace telmaris::monitor
