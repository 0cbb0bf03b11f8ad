#pragma once

#include "taskstore/options_file.h"

// catch_up=0|1 in options.ini: whether Monitor runs once an item whose minute passed while it was
// not running, rather than wait for that minute on a later day. Off unless set.
namespace telmaris::taskstore {

inline constexpr const char* catch_up_key = "catch_up";

bool catch_up_on(const options& options);
void set_catch_up(options& options, bool on);

} // namespace telmaris::taskstore
