/*
 * Turns a destination's ledger records into preview lines in three steps. recorded_copies() picks
 * the records that belong to the destination and reads the day from each name, fates_of() hands
 * those days to thin_copies, and fate_text() words each result. The steps are tied together by
 * position alone, so the order of the copies must not change between them.
 */
#include "config/thinning_preview.h"

#include "taskstore/copy_names.h"
#include "taskstore/destination.h"
#include "taskstore/linked_destinations.h"

namespace telmaris::config {
namespace {

const char* bucket_word(taskstore::keep_bucket bucket) {
    switch (bucket) {
    case taskstore::keep_bucket::day:
        return "день";
    case taskstore::keep_bucket::week:
        return "неделя";
    case taskstore::keep_bucket::month:
        return "месяц";
    // Year leaves the switch for the final return, so every path gives a word.
    case taskstore::keep_bucket::year:
        break;
    }
    return "год";
}

} // namespace

std::vector<recorded_copy> recorded_copies(const taskstore::copy_ledger& ledger,
                                           const taskstore::task_item& item, int d,
                                           platform::platform_profile profile) {
    const std::string& folder = taskstore::destination_of(item, d).path;
    std::vector<recorded_copy> copies;
    // Split by the profile's separators, not the running system's: the task may be another's.
    const std::string separators =
        profile == platform::platform_profile::windows ? std::string("\\/") : std::string("/");
    for (const taskstore::ledger_record& record : ledger) {
        // The separator stays with the folder part, so a copy in the root keeps "/" and not an
        // empty path. For "D:\Copies\a.zip" under the Windows profile, last is 9, the folder is
        // "D:\Copies\" and the name "a.zip".
        const std::size_t last = record.path.find_last_of(separators);
        if (record.destination != d || last == std::string::npos ||
            !taskstore::same_folder(record.path.substr(0, last + 1), folder, profile)) {
            continue;
        }
        const std::string name = record.path.substr(last + 1);
        const std::optional<jobs::read_copy_name> read =
            taskstore::read_copy_name_of(item, d, name, profile);
        if (!read) {
            continue;
        }
        // A name that fits but carries no day is still listed, with the day left empty.
        std::optional<taskstore::calendar_date> day;
        if (read->day) {
            day = taskstore::calendar_date_of(*read->day);
        }
        copies.push_back({name, day});
    }
    return copies;
}

std::string fate_text(const taskstore::copy_fate& fate) {
    switch (fate.what) {
    case taskstore::copy_fate::kind::removed:
        return "будет удалена";
    case taskstore::copy_fate::kind::untouched:
        return "останется";
    // Only a kept copy goes on to the text below, which joins its buckets: the first follows a
    // space, later ones " / ".
    case taskstore::copy_fate::kind::kept:
        break;
    }
    std::string text = "останется:";
    for (std::size_t b = 0; b < fate.kept_by.size(); ++b) {
        text += (b == 0 ? " " : " / ") + std::string(bucket_word(fate.kept_by[b]));
    }
    return text;
}

std::vector<taskstore::copy_fate> fates_of(const std::vector<recorded_copy>& copies,
                                           const taskstore::thinning_rule& rule) {
    std::vector<std::optional<taskstore::calendar_date>> days;
    for (const recorded_copy& copy : copies) {
        days.push_back(copy.day);
    }
    return taskstore::thin_copies(days, rule);
}

std::vector<std::string> thinning_preview(const std::vector<recorded_copy>& copies,
                                          const taskstore::thinning_rule& rule) {
    const std::vector<taskstore::copy_fate> fates = fates_of(copies, rule);
    std::vector<std::string> lines;
    for (std::size_t k = 0; k < copies.size(); ++k) {
        // Relies on thin_copies giving one fate for each day, in the order passed.
        lines.push_back(copies[k].name + " — " + fate_text(fates[k]));
    }
    return lines;
}

} // namespace telmaris::config
