#pragma once

namespace telmaris::monitor {

/// How long after hh:mm:00 a tick fires, so that it always falls inside the minute it is for.
inline constexpr int tick_margin_ms = 250;

/// Milliseconds from `ms_since_midnight` to the next tick time, just after the next hh:mm:00.
/// Waiting this long after every tick never steps over a minute, however late a tick ran.
int milliseconds_to_next_tick(int ms_since_midnight);

} // namespace telmaris::monitor
