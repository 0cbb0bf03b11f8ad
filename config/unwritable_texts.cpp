#include "config/unwritable_texts.h"

#include "platform/file_ops.h"

#include <array>
#include <string_view>
#include <utility>

namespace telmaris::config {
namespace {

// The length of the UTF-8 character that `lead` begins; a stray byte counts as one.
std::size_t character_length(unsigned char lead) {
    if (lead >= 0xf0) {
        return 4;
    }
    if (lead >= 0xe0) {
        return 3;
    }
    return lead >= 0xc0 ? 2 : 1;
}

// The first character of `text` the code page cannot hold; the whole text when no single one is
// to blame.
std::string first_unwritable(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::string_view character =
            text.substr(at, character_length(static_cast<unsigned char>(text[at])));
        if (!platform::to_file_code_page(character)) {
            return std::string(character);
        }
        at += character.size();
    }
    return std::string(text);
}

} // namespace

std::vector<unwritable_text> find_unwritable_texts(const taskstore::task_table& table) {
    std::vector<unwritable_text> found;
    for (int k = 1; k <= table.item_count(); ++k) {
        const taskstore::task_item& item = table.item(k);
        const std::array<std::pair<text_field, const std::string&>, 7> texts{{
            {text_field::source, item.source},
            {text_field::destination1, item.dest1},
            {text_field::destination2, item.dest2},
            {text_field::archiver1, item.arc_cmd1},
            {text_field::archiver2, item.arc_cmd2},
            {text_field::run_date, item.run_date},
            {text_field::run_time, item.run_time},
        }};
        for (const auto& [field, text] : texts) {
            if (!platform::to_file_code_page(text)) {
                found.push_back({k, field, first_unwritable(text)});
            }
        }
    }
    return found;
}

} // namespace telmaris::config
