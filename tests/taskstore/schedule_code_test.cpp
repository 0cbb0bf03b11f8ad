#include "taskstore/schedule_code.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <optional>

namespace telmaris::taskstore {
namespace {

// Every code a task file's 16-bit number can hold: the ten of the list, "nothing chosen", and
// numbers no list position gives, which must behave as "один раз" and never as a period.
TEST(schedule_code, every_code_decodes_to_its_rule_and_period) {
    const struct {
        std::int16_t code;
        schedule_rule rule;
        std::optional<int> period;
    } cases[] = {
        {0, {schedule_kind::once}, std::nullopt},
        {1, {schedule_kind::every_days, 1}, 1},
        {2, {schedule_kind::every_days, 2}, 2},
        {3, {schedule_kind::every_days, 3}, 3},
        {4, {schedule_kind::every_days, 4}, 4},
        {5, {schedule_kind::every_days, 5}, 5},
        {6, {schedule_kind::except_weekend}, 3},
        {7, {schedule_kind::except_sunday}, 2},
        {8, {schedule_kind::every_days, 7}, 7},
        {9, {schedule_kind::monthly}, 31},
        {-1, {schedule_kind::once}, std::nullopt},
        {10, {schedule_kind::once}, std::nullopt},
        {-2, {schedule_kind::once}, std::nullopt},
        {INT16_MAX, {schedule_kind::once}, std::nullopt},
        {INT16_MIN, {schedule_kind::once}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(decode_schedule(c.code), c.rule);
        EXPECT_EQ(period_days(c.code), c.period);
    }
}

} // namespace
} // namespace telmaris::taskstore
