/*
 * Turns a schedule code into a rule, and that rule into days between copies; period_days decodes
 * through decode_schedule, so both read a code alike.
 */
#include "taskstore/schedule_code.h"

namespace telmaris::taskstore {

schedule_rule decode_schedule(std::int16_t code) {
    switch (code) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        // The code is itself the day count: 3 means every 3 days.
        return {schedule_kind::every_days, code};
    case 6:
        return {schedule_kind::except_weekend};
    case 7:
        return {schedule_kind::except_sunday};
    case 8:
        return {schedule_kind::every_days, 7};
    case 9:
        return {schedule_kind::monthly};
    default:
        return {};
    }
}

std::optional<int> period_days(std::int16_t frequency) {
    const schedule_rule rule = decode_schedule(frequency);
    switch (rule.kind) {
    case schedule_kind::every_days:
        return rule.days;
    case schedule_kind::except_weekend:
        // Friday to Monday, the longest step over a weekend.
        return 3;
    case schedule_kind::except_sunday:
        return 2;
    case schedule_kind::monthly:
        return 31;
    case schedule_kind::once:
        break;
    }
    return std::nullopt;
}

} // namespace telmaris::taskstore
