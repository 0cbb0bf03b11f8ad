#include "runner/run_copy.h"

#include "jobs/copy_overlap.h"
#include "platform/file_ops.h"
#include "platform/program_run.h"
#include "runner/copy_outcomes.h"
#include "runner/copy_progress.h"
#include "runner/copy_staging.h"

#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace telmaris::runner {

using jobs::failure_reason;
using jobs::job_outcome;
using jobs::reason_kind;

namespace {

// A copy's own naming: the renaming note, durable before the rename, lets a runner killed after
// it be credited; then the staging (or its archive) takes the final name, an old copy of it going.
class copy_naming : public staging_naming {
public:
    copy_naming(const std::filesystem::path& jobs_folder, std::int64_t started)
        : jobs_folder_(jobs_folder), started_(started) {}

    std::optional<failure_reason> take(copy_staging& staging, const job_outcome& made,
                                       const std::string& archive) override {
        const std::optional<std::string> identity = staging.identity(archive);
        jobs::renaming_note note{made, identity.value_or("")};
        note.outcome.started = started_;
        note.outcome.ended = static_cast<std::int64_t>(std::time(nullptr));
        if (!identity || !jobs::write_renaming_note(jobs_folder_, note)) {
            const std::string folder = platform::path_text(jobs_folder_);
            return failure_reason{reason_kind::note_unwritable,
                                  {{"folder", folder}},
                                  "the job's note cannot be written in " + folder};
        }
        return staging.move_into_place(archive);
    }

private:
    const std::filesystem::path& jobs_folder_;
    std::int64_t started_;
};

} // namespace

job_outcome run_copy(const jobs::copy_job& job, const std::filesystem::path& jobs_folder,
                     std::int64_t started, const error_watch* watch, staging_naming* naming) {
    // Checked again here: a copy swapped in on, in or around its source would replace it.
    if (const std::optional<failure_reason> overlap = jobs::copy_overlap_refusal(job)) {
        return failure(job, *overlap);
    }
    const std::unique_ptr<copy_staging> staging = local_staging(job, jobs_folder);
    if (const std::optional<failure_reason> refused = staging->make()) {
        return failure(job, *refused);
    }
    const bool archive = job.kind == jobs::copy_kind::archive;
    std::optional<copy_progress> measure;
    platform::with_signals_blocked([&] {
        measure.emplace(jobs_folder, job.id, platform::to_path(job.source), staging->path(),
                        started, archive);
    });
    copy_progress& progress = *measure;
    // A folder its measure still has open could be neither removed nor renamed.
    const auto given_up = [&](job_outcome outcome) {
        progress.end();
        staging->remove();
        return outcome;
    };
    staged_fill filled = staging->fill(progress, watch);
    if (filled.ended) {
        return given_up(std::move(*filled.ended));
    }
    progress.end();
    std::optional<jobs::link_counts> linked;
    if (const std::optional<failure_reason> unsettled = staging->settle(linked)) {
        return given_up(failure(job, *unsettled));
    }
    std::string archive_name;
    if (const std::optional<failure_reason> no_archive =
            archive ? staging->archive_made(archive_name) : std::nullopt) {
        return given_up(failure(job, *no_archive));
    }
    // Only a copy on the disk may take an old copy's place.
    if (const std::optional<failure_reason> unflushed = staging->flush()) {
        return given_up(failure(job, *unflushed));
    }
    job_outcome made = success(job, std::move(filled.done_without));
    made.linked = linked;
    made.left_out_files = filled.left_out_files;
    copy_naming own(jobs_folder, started);
    if (const std::optional<failure_reason> unnamed =
            (naming != nullptr ? *naming : own).take(*staging, made, archive_name)) {
        return given_up(failure(job, *unnamed));
    }
    return made;
}

} // namespace telmaris::runner
