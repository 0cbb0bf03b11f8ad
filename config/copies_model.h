#pragma once

#include "jobs/restore_job.h"
#include "platform/local_time.h"
#include "platform/profile.h"
#include "taskstore/calendar_date.h"
#include "taskstore/copy_ledger.h"
#include "taskstore/run_journal.h"
#include "taskstore/task_item.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The copies window's model: an item's copies as they stand on the disk, and the restore and
// check jobs started on them.
namespace telmaris::config {

struct found_copy {
    int destination = 1;
    std::string path; ///< the destination folder, one separator, the name
    std::string name;
    bool archive = false;
    bool recorded = false;                       ///< in the copy ledger
    std::optional<taskstore::calendar_date> day; ///< the date in its name
    std::int64_t modified = 0;                   ///< the entry's own time, seconds since 1970
    std::string made;         ///< "yyyy-mm-dd hh:mm:ss" of the journal's line of the job that made
                              ///< it; "" when the journal does not tell
    std::int64_t placed = 0;  ///< when the entry itself was put there, seconds since 1970
    std::uintmax_t size = 0;  ///< bytes, all files below it together
    std::uintmax_t files = 0; ///< 0 for an archive: not looked into
    std::string last_check;   ///< "yyyy-mm-dd hh:mm:ss\tdetail"; "" if none
    bool remote = false;      ///< at an `rclone:` destination: its path as the ledger records it
    bool measured = true; ///< size and files known; a remote folder copy's once its tree is read
};

/// One entry as rclone lists a remote folder: a name, or a path below the listed folder.
struct remote_entry {
    std::string path; ///< '/' between steps
    bool folder = false;
    std::uintmax_t size = 0;   ///< a file's bytes
    std::int64_t modified = 0; ///< seconds since 1970
};

/// The copies of `item` (number `item_number`) found in its destination folders: every entry of
/// its copy names, whether the ledger records it or not (a destination that keeps all), each
/// destination's newest first, destination 1 before 2. The last check is the journal's latest
/// `copy-checked` line for the copy's path.
std::vector<found_copy> copies_of(const taskstore::task_item& item, int item_number,
                                  const taskstore::copy_ledger& ledger,
                                  const std::vector<taskstore::journal_record>& journal,
                                  platform::platform_profile profile);

/// The copies of `item` among the entries listed directly in its remote destination `d`, newest
/// first, as copies_of finds them in a folder; a folder copy's size is left to its tree.
std::vector<found_copy> remote_copies_of(const taskstore::task_item& item, int item_number, int d,
                                         const std::vector<remote_entry>& entries,
                                         const taskstore::copy_ledger& ledger,
                                         const std::vector<taskstore::journal_record>& journal,
                                         platform::platform_profile profile);

/// A remote folder copy's size and file count, from its tree as rclone listed it.
void measure_remote(found_copy& copy, const std::vector<remote_entry>& tree);

/// Why a read of a remote by `rclone` failed: not started (`start_error`), or its exit status
/// and error output against `remote` as rclone takes it; nothing when it succeeded, or when the
/// listed folder does not exist yet and `missing_is_empty`.
std::optional<jobs::failure_reason>
remote_read_failure(const std::optional<std::string>& start_error, int status,
                    std::string_view errors, const std::string& rclone, const std::string& remote,
                    bool missing_is_empty);

/// The 7-Zip program an archiver line names (7z, 7zz, 7za, 7z.exe and the like), as the copy's
/// command runs it; nothing for any other archiver.
std::optional<std::string> seven_zip_of(std::string_view archive_command);

/// What the user picked to put back: the whole copy (`inside` empty) or one entry inside it,
/// by its path relative to the copy's content with '/' between steps.
struct restore_choice {
    found_copy copy;
    std::string inside;
    bool folder = false; ///< the entry inside is a folder
};

/// The name the entry put back takes: the source's own name for the whole copy, the entry's
/// last step for a part of it.
std::string restored_name(const taskstore::task_item& item, const restore_choice& choice,
                          platform::platform_profile profile);

/// The name of what stands under `name` while it is set aside before a restore over it.
std::string aside_name(std::string_view name, bool folder, const platform::local_time& now);

/// Whether what `choice` puts back is a folder.
bool restores_folder(const taskstore::task_item& item, const restore_choice& choice);

/// Where a restore in place puts the choice back: the source's own folder for the whole copy,
/// the folder inside the source the entry came from for a part.
std::string original_folder(const taskstore::task_item& item, const restore_choice& choice,
                            platform::platform_profile profile);

/// The restore of `choice` into `target_folder`; `replaced_at` when the user agreed to replace
/// what stands under its name there, at that moment: it is set aside under aside_name of it.
/// Nothing for an archive no 7-Zip program can open.
std::optional<jobs::restore_job>
restore_to_job(const taskstore::task_item& item, int item_number, const restore_choice& choice,
               const std::string& target_folder,
               const std::optional<platform::local_time>& replaced_at,
               platform::platform_profile profile);

/// The restore of `choice` to its original place, the entry there set aside first.
std::optional<jobs::restore_job> restore_in_place_job(const taskstore::task_item& item,
                                                      int item_number, const restore_choice& choice,
                                                      const platform::local_time& now,
                                                      platform::platform_profile profile);

/// The check of `copy` against the item's source; nothing for an archive no 7-Zip program can
/// test.
std::optional<jobs::restore_job> check_job(const taskstore::task_item& item, int item_number,
                                           const found_copy& copy, bool compare_all,
                                           platform::platform_profile profile);

/// Settles the restores in the jobs folder of `program_folder` whose runners died
/// (jobs::settle_stopped_restores) and journals each description it left alone as refused.
void settle_restores(const std::filesystem::path& program_folder);

/// The copy's content: the copy folder, or for a file item the file inside it; at a remote, '/'
/// between the steps.
std::string content_path(const taskstore::task_item& item, const found_copy& copy,
                         platform::platform_profile profile);

} // namespace telmaris::config
