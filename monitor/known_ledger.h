#pragma once

#include "monitor/indexed_ledger.h"
#include "taskstore/copy_ledger.h"

#include <optional>
#include <string>

namespace telmaris::monitor {

/// The ledger as this program last read or wrote it, kept indexed, so that a ledger nobody
/// changed since is read and compared, not parsed and indexed again at every tick and credit.
class known_ledger {
public:
    /// The ledger whose file holds `text` (nothing: there is no file), indexed: the one kept when
    /// the text is the same, else parsed anew. Null when the text is not whole records.
    indexed_ledger* of(const std::optional<std::string>& text);

    /// The ledger of(…) gave was changed and written as `text`: it is kept as it is.
    void written(std::string text);

    /// The ledger of(…) gave was changed but not written: the next read parses the file again.
    void forget();

private:
    std::optional<std::optional<std::string>> text_; ///< the file's text, or that it had none
    std::optional<indexed_ledger> ledger_;
};

} // namespace telmaris::monitor
