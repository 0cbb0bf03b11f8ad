/*
 * Runs a program through platform::run_program and turns how it ended into a program_run. The
 * three public functions differ only in their arguments, working folder and watch, and all go
 * through run_start. There a kept_run gathers the output while the program runs, and its stop()
 * passes on the caller's wish to end it.
 */
#include "runner/program_run.h"

#include <chrono>

namespace telmaris::runner {
namespace {

// Keeps all the program writes; `watch`, when given, is told what its error output gained, at
// most once a second, so that it reads whole lines of a program that writes in small pieces.
class kept_run : public platform::program_watch {
public:
    explicit kept_run(const error_watch* watch) : watch_(watch) {}
    void output(std::string_view gained) override { run.output += gained; }
    void errors(std::string_view gained) override { run.errors += gained; }
    bool stop(bool /*wrote*/) override {
        const auto now = std::chrono::steady_clock::now();
        // The clock starts when the object is made, so even the first telling waits out `quiet`.
        if (watch_ == nullptr || now - last_told_ < quiet) {
            return false;
        }
        last_told_ = now;
        // With 120 characters told and 200 kept, the watch gets the last 80. The view points into
        // run.errors, which a later append may move, so a watch must not hold on to it.
        const std::string_view gained = std::string_view(run.errors).substr(told_);
        told_ = run.errors.size();
        return (*watch_)(gained);
    }
    program_run run;

private:
    // Borrowed: the caller's watch must outlive the run.
    const error_watch* watch_;
    std::size_t told_ = 0;
    std::chrono::steady_clock::time_point last_told_ = std::chrono::steady_clock::now();
};

program_run run_start(std::vector<std::string> args, const std::filesystem::path& folder,
                      const error_watch* watch) {
    platform::program_start start;
    start.args = std::move(args);
    start.folder = folder;
    kept_run kept(watch);
    const platform::program_end end = platform::run_program(start, kept);
    program_run run = std::move(kept.run);
    if (end.start_error) {
        // A program that never started reports only why, with its other fields at their defaults.
        run = {};
        run.missing = end.missing;
        run.start_error = platform::start_error_text(*end.start_error);
        return run;
    }
    run.given_up = end.stopped;
    run.exit_status = end.exit_status;
    return run;
}

} // namespace

program_run run_program(const std::string& program, const std::vector<std::string>& args) {
    return run_start(platform::program_args(program, args), {}, nullptr);
}

program_run run_program(const std::string& program, const std::vector<std::string>& args,
                        const error_watch& watch) {
    return run_start(platform::program_args(program, args), {}, &watch);
}

program_run run_command_in(const jobs::command& command, const std::filesystem::path& folder) {
    return run_start(command.args, folder, nullptr);
}

} // namespace telmaris::runner
