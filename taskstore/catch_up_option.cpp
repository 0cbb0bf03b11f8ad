/*
 * Reads one flag from the caller's options and sets it there as "1" or "0".
 */
#include "taskstore/catch_up_option.h"

namespace telmaris::taskstore {

bool catch_up_on(const options& options) {
    return options.flag(catch_up_key, false);
}

void set_catch_up(options& options, bool on) {
    options.set(catch_up_key, on ? "1" : "0");
}

} // namespace telmaris::taskstore
