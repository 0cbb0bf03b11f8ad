#pragma once

#include <chrono>
#include <thread>

namespace telmaris::test {

/// Polls `done` until it holds or 30 seconds have passed; true when it held.
template <class Predicate> bool eventually(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

} // namespace telmaris::test
