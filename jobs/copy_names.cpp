/*
 * Builds and recognises the names that copy jobs give to files and folders: working names marked
 * by a prefix, and finished copies named after their source with an optional day and archive
 * ending. copy_name writes such a name and read_copy_name_of takes it apart, so both must keep the
 * same order of parts. Days pass a shape check in read_day_digits and a calendar check in
 * read_day_text.
 */
#include "jobs/copy_names.h"

#include "jobs/remote_destination.h"

#include <algorithm>
#include <cstdio>

namespace telmaris::jobs {
namespace {

constexpr std::string_view seven_zip_ending = ".7z";
constexpr std::string_view rar_ending = ".rar";
constexpr std::size_t day_text_length = 10;

// The sum is not checked for overflow, which is enough for the two or four characters
// read_day_digits passes. Signs and spaces are refused.
std::optional<int> digits_value(std::string_view text) {
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + (c - '0');
    }
    return value;
}

int days_in_month(int year, int month) {
    constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // `month` must be 1 to 12, as it indexes the table. February has 29 days in 2000 and 2024 but
    // 28 in 1900.
    return month == 2 && leap ? 29 : days[month - 1];
}

} // namespace

bool is_staging_name(std::string_view name) {
    // A name with the short prefix is judged by this branch alone: eight lowercase hex digits, as
    // copy_job::staging_name prints them with %08x.
    if (name.starts_with(short_staging_prefix)) {
        const std::string_view digits = name.substr(short_staging_prefix.size());
        return digits.size() == 8 && std::all_of(digits.begin(), digits.end(), [](char c) {
                   return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
               });
    }
    return name.size() > staging_prefix.size() && name.starts_with(staging_prefix);
}

std::string deleting_name(std::string_view id) {
    return std::string(deleting_prefix) + std::string(id);
}

bool is_deleting_name(std::string_view name) {
    return name.size() > deleting_prefix.size() && name.starts_with(deleting_prefix);
}

std::string deleting_id(std::string_view name) {
    // An empty result means this is no deleting name, since is_deleting_name wants at least one
    // character after the prefix.
    return is_deleting_name(name) ? std::string(name.substr(deleting_prefix.size()))
                                  : std::string();
}

bool is_working_name(std::string_view name) {
    return is_staging_name(name) || name.starts_with(replaced_prefix) || is_deleting_name(name);
}

std::string_view archive_ending(std::string_view archive_command, std::string_view token) {
    return archive_command.find(token) != std::string_view::npos ? rar_ending : seven_zip_ending;
}

bool is_archive_ending(std::string_view ending) {
    return ending == seven_zip_ending || ending == rar_ending;
}

std::string day_text(copy_day day) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d", day.day, day.month, day.year);
    return text;
}

// Checks only the shape dd.mm.yyyy, so 31.02.2024 passes here and is refused by read_day_text.
std::optional<copy_day> read_day_digits(std::string_view text) {
    if (text.size() != day_text_length || text[2] != '.' || text[5] != '.') {
        return std::nullopt;
    }
    const auto day = digits_value(text.substr(0, 2));
    const auto month = digits_value(text.substr(3, 2));
    const auto year = digits_value(text.substr(6, 4));
    if (!day || !month || !year) {
        return std::nullopt;
    }
    return copy_day{*year, *month, *day};
}

std::optional<copy_day> read_day_text(std::string_view text) {
    const std::optional<copy_day> read = read_day_digits(text);
    // The month's range is tested before days_in_month is called, which would otherwise read
    // outside its table.
    if (!read || read->year < 1 || read->month < 1 || read->month > 12 || read->day < 1 ||
        read->day > days_in_month(read->year, read->month)) {
        return std::nullopt;
    }
    return read;
}

std::string_view source_name(std::string_view source, platform::platform_profile profile) {
    const auto last = source.rfind(platform::path_separator(profile));
    return last == std::string_view::npos ? source : source.substr(last + 1);
}

std::string copy_name(const copy_name_form& form, copy_day made) {
    std::string name = form.source_name;
    if (form.dated) {
        name += '_';
        name += day_text(made);
    }
    name += form.ending;
    return name;
}

std::optional<read_copy_name> read_copy_name_of(std::string_view name,
                                                std::string_view source_name) {
    if (!name.starts_with(source_name)) {
        return std::nullopt;
    }
    std::string_view rest = name.substr(source_name.size());
    read_copy_name read;
    // With the source docs, docs_05.03.2024.7z leaves _05.03.2024.7z; the day is taken and .7z
    // remains. If the ten characters are no real day, nothing is removed and the test below
    // refuses the name, as it does docs2.
    if (rest.size() > day_text_length && rest.front() == '_') {
        read.day = read_day_text(rest.substr(1, day_text_length));
        if (read.day) {
            rest.remove_prefix(day_text_length + 1);
        }
    }
    if (!rest.empty() && !is_archive_ending(rest)) {
        return std::nullopt;
    }
    read.ending = rest;
    return read;
}

// An undated name fails a dated form, and a dated name an undated one, even when the ending is
// right.
bool is_copy_name(std::string_view name, const copy_name_form& form) {
    const std::optional<read_copy_name> read = read_copy_name_of(name, form.source_name);
    return read && read->day.has_value() == form.dated && read->ending == form.ending;
}

// placement_refusal compares this result with a job's copy_path as exact text, so that path must
// be joined in the same way.
std::string copy_path_in(std::string_view destination_folder, std::string_view name,
                         platform::platform_profile profile) {
    if (is_remote_destination(destination_folder)) {
        return remote_child(destination_folder, name);
    }
    return platform::with_trailing_separator(std::string(destination_folder), profile) +
           std::string(name);
}

} // namespace telmaris::jobs
