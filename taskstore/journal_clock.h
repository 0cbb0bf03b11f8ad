#pragma once

#include "platform/profile.h"
#include "taskstore/due_slots.h"
#include "taskstore/run_journal.h"
#include "taskstore/task_item.h"

#include <string_view>
#include <vector>

// Journal lines dated after now were written under a clock since set back: they tell nothing of
// the copies made by now, so no late copy and no missed item hides behind them.
namespace telmaris::taskstore {

/// The records of the minutes up to `now`, in their order.
std::vector<journal_record> records_until(const std::vector<journal_record>& records,
                                          const due_time& now);

/// Whether a copy job of `item` (kept, failed or refused, found as last_copy_of finds it) ended
/// in a minute after `now`.
bool copied_after(const std::vector<journal_record>& records, const task_item& item,
                  const due_time& now, std::string_view archive_token,
                  platform::platform_profile profile);

} // namespace telmaris::taskstore
