#include "monitor/known_ledger.h"

#include <utility>

namespace telmaris::monitor {

indexed_ledger* known_ledger::of(const std::optional<std::string>& text) {
    // The whole text, not a digest, is compared: the records decide what is deleted.
    if (ledger_ && text_ && *text_ == text) {
        return &*ledger_;
    }
    forget();
    std::optional<taskstore::copy_ledger> records =
        text ? taskstore::parse_ledger(*text) : taskstore::copy_ledger{};
    if (!records) {
        return nullptr;
    }
    ledger_.emplace(std::move(*records));
    text_ = text;
    return &*ledger_;
}

void known_ledger::written(std::string text) {
    text_ = std::optional<std::string>(std::move(text));
}

void known_ledger::forget() {
    ledger_.reset();
    text_.reset();
}

} // namespace telmaris::monitor
