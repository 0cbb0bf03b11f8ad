#pragma once

// Starting, waiting for and ending the built programs in tests, on this system.
#ifdef _WIN32
#include "tests/support/run_program_win.h"
#else
#include "tests/support/run_program_posix.h"
#endif
