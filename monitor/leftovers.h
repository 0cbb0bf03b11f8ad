#pragma once

#include <filesystem>

namespace telmaris::monitor {

/// Removes what a program killed while writing leaves in `program_folder`: the temporary files
/// of the task files' and the ledger's whole writes, a ledger rewrite never moved into place,
/// the temporary files of credit notes and of outcomes whose job has ended, and the descriptions
/// a killed starter left half written.
/// Our own name patterns only; called at start-up with
/// the lock held, when nobody else writes these files.
void remove_leftover_temporaries(const std::filesystem::path& program_folder);

} // namespace telmaris::monitor
