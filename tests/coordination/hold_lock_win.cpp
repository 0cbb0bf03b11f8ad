// The other process of the lock test on Windows: hold_lock LOCK HELD RELEASE takes the lock on
// LOCK, makes the file HELD, and keeps the lock until the file RELEASE exists (30 s at most).
#include "platform/file_lock.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <windows.h>

int main() {
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words == nullptr || count != 4) {
        return 2;
    }
    using namespace std::chrono_literals;
    const auto held = telmaris::platform::file_lock::acquire(words[1], 5000ms);
    if (!held.lock) {
        return 1;
    }
    std::ofstream(std::filesystem::path(words[2])) << "held";
    for (int waited = 0; waited < 3000 && !std::filesystem::exists(words[3]); ++waited) {
        std::this_thread::sleep_for(10ms);
    }
    return 0;
}
