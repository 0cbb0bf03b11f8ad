/*
 * Chooses which entries of a source folder a copy takes. The job's rules are read and checked
 * first, and a refused rule ends the choice before the disk is walked. The walk then goes down
 * folder by folder, adding kept paths to one shared selection and only counting the files under
 * what is left out.
 */
#include "runner/copy_selection.h"

#include "taskstore/cache_tag.h"

#include <system_error>
#include <utility>

namespace telmaris::runner {
namespace {

namespace fs = std::filesystem;

std::string name_of(const fs::path& entry) {
    const std::u8string name = entry.filename().u8string();
    return std::string(name.begin(), name.end());
}

// Holds the rules by reference, so they must outlive the walk; `found` gathers the results of all
// levels of the recursion.
struct walk {
    const taskstore::leave_out_rules& rules;
    bool skip_caches;
    copy_selection found;

    // A folder below the top that cannot be listed is kept as it stands, for the copy's own
    // command to tell that it could not read it.
    void folder(const fs::path& at, const std::string& relative) {
        std::error_code error;
        for (fs::directory_iterator it(at, error), end; !error && it != end; it.increment(error)) {
            const std::string path =
                relative.empty() ? name_of(it->path()) : relative + "/" + name_of(it->path());
            std::error_code status_error;
            // The link's own status decides, so a link to a folder is kept as a file and not
            // entered. An entry whose status cannot be read also counts as no folder.
            const bool is_folder = fs::is_directory(it->symlink_status(status_error));
            // The tag is looked for only in folders the rules would keep. The source's top is not
            // tested itself, only what lies below it.
            if (rules.leaves_out_entry(path, is_folder) ||
                (is_folder && skip_caches && taskstore::holds_cache_tag(it->path()))) {
                found.left_out_files += is_folder ? files_under(it->path()) : 1;
                continue;
            }
            // A folder is added before its contents, so "a" comes ahead of "a/b.txt".
            found.kept.push_back(path);
            if (is_folder) {
                folder(it->path(), path);
            } else {
                found.kept_files.push_back(path);
            }
        }
    }
};

} // namespace

long long files_under(const fs::path& folder) {
    long long count = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        // is_directory follows links, so the second test is what makes a link to a folder count as
        // a file.
        count += it->is_directory(error) && !it->is_symlink(error) ? 0 : 1;
    }
    return count;
}

bool selects_entries(const jobs::copy_job& job) {
    return job.kind == jobs::copy_kind::folder && (!job.leave_out.empty() || job.skip_caches);
}

std::optional<jobs::failure_reason> unreadable_rules(const jobs::copy_job& job,
                                                     platform::platform_profile profile) {
    const taskstore::leave_out_rules rules =
        taskstore::leave_out_rules::read(job.leave_out, profile);
    if (rules.refused().empty()) {
        return std::nullopt;
    }
    // Only the first refused rule is reported, with its line number and text.
    const taskstore::rule_refusal& first = rules.refused().front();
    return jobs::failure_reason{jobs::reason_kind::description_unreadable,
                                {},
                                "rule " + std::to_string(first.line) +
                                    " of what the copy leaves out cannot be read: " + first.text};
}

chosen_entries choose_entries(const jobs::copy_job& job, platform::platform_profile profile) {
    // Exactly one of the two results is set on every way out of this function.
    if (std::optional<jobs::failure_reason> refused = unreadable_rules(job, profile)) {
        return {std::nullopt, std::move(refused)};
    }
    const taskstore::leave_out_rules rules =
        taskstore::leave_out_rules::read(job.leave_out, profile);
    std::optional<copy_selection> selection =
        select_entries(fs::u8path(job.source), rules, job.skip_caches);
    if (!selection) {
        return {std::nullopt,
                jobs::failure_reason{jobs::reason_kind::source_missing,
                                     {{"source", job.source}},
                                     "the source " + job.source + " cannot be listed"}};
    }
    return {std::move(selection), std::nullopt};
}

std::optional<copy_selection>
select_entries(const fs::path& source, const taskstore::leave_out_rules& rules, bool skip_caches) {
    std::error_code error;
    // Opened only to learn whether the top can be listed: the walk passes over such errors, and an
    // unreadable source would otherwise look like an empty one.
    fs::directory_iterator top(source, error);
    if (error) {
        return std::nullopt;
    }
    walk walking{rules, skip_caches, {}};
    walking.folder(source, std::string());
    // Moved explicitly, since a member of a local object would otherwise be copied, lists and all.
    return std::move(walking.found);
}

} // namespace telmaris::runner
