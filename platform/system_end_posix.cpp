/*
 * Turns three ending signals into a flag that the program polls through `system_end_asked`.
 */
#include "platform/system_end.h"

#include <csignal>

namespace telmaris::platform {
namespace {

// A type that a signal handler may set while other code reads it.
volatile std::sig_atomic_t end_asked = 0;

extern "C" void note_end_signal(int /*signal*/) {
    end_asked = 1;
}

} // namespace

void watch_system_end(std::function<void()> /*at_session_end*/) {
    struct sigaction action {};
    action.sa_handler = note_end_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ::sigaction(signal, &action, nullptr);
    }
}

bool system_end_asked() {
    return end_asked != 0;
}

} // namespace telmaris::platform
