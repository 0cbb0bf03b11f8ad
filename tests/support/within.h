#pragma once

#include <chrono>
#include <thread>

namespace telmaris::test {

/// Whether `done` comes true within 30 seconds, asked every millisecond or so.
template <class Predicate> bool within_30_s(Predicate done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace telmaris::test
