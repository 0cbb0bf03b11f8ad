#pragma once

#include "monitor/desktop_notifier.h"

#include <vector>

namespace telmaris::monitor {

/// Keeps what would have been shown on the desktop.
class recording_notifier final : public desktop_notifier {
public:
    void show(const failure_notice& notice) override { shown.push_back(notice); }
    std::vector<failure_notice> shown;
};

} // namespace telmaris::monitor
