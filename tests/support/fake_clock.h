/*
 * Holds a date and a time text that stay as given until set replaces the two together. Neither is
 * derived from the other, so a test that passes midnight must give both anew.
 */
#pragma once

#include "taskstore/clock.h"

#include <string>
#include <utility>

namespace telmaris::test {

/// A clock that says what the test sets.
class fake_clock final : public taskstore::clock {
public:
    fake_clock(taskstore::calendar_date today, std::string time_text)
        : today_(today), time_text_(std::move(time_text)) {}

    taskstore::calendar_date today() const override { return today_; }
    std::string time_text() const override { return time_text_; }

    void set(taskstore::calendar_date today, std::string time_text) {
        today_ = today;
        time_text_ = std::move(time_text);
    }

private:
    taskstore::calendar_date today_;
    std::string time_text_;
};

} // namespace telmaris::test
