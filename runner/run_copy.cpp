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

job_outcome run_copy(const jobs::copy_job& job, const std::filesystem::path& jobs_folder,
                     std::int64_t started, const error_watch* watch) {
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
    // Durable before the rename, the note lets a runner killed after it be credited.
    const std::optional<std::string> identity = staging->identity(archive_name);
    jobs::renaming_note note{success(job, filled.done_without), identity.value_or("")};
    note.outcome.linked = linked;
    note.outcome.left_out_files = filled.left_out_files;
    note.outcome.started = started;
    note.outcome.ended = static_cast<std::int64_t>(std::time(nullptr));
    if (!identity || !jobs::write_renaming_note(jobs_folder, note)) {
        const std::string folder = platform::path_text(jobs_folder);
        return given_up(failure(job, {reason_kind::note_unwritable,
                                      {{"folder", folder}},
                                      "the job's note cannot be written in " + folder}));
    }
    if (const std::optional<failure_reason> unmoved = staging->move_into_place(archive_name)) {
        return given_up(failure(job, *unmoved));
    }
    job_outcome made = success(job, std::move(filled.done_without));
    made.linked = linked;
    made.left_out_files = filled.left_out_files;
    return made;
}

} // namespace telmaris::runner
