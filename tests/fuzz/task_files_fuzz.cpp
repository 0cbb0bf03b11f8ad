// Feeds arbitrary bytes to the record reader and both loaders: no input may crash them.
#include "taskstore/record_lines.h"
#include "taskstore/task_file_error.h"
#include "taskstore/task_file_names.h"
#include "taskstore/task_files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

// The folder is made once per process, on the first call, and mkdtemp writes a unique name over
// the X's, so processes fuzzing side by side do not overwrite each other's files.
const std::filesystem::path& fuzz_folder() {
    static const std::filesystem::path folder = [] {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "telmaris-fuzz-XXXXXX").string();
        return std::filesystem::path(::mkdtemp(pattern.data()));
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace telmaris::taskstore;
    const std::string_view input(reinterpret_cast<const char*>(data), size);

    // A task_file_error is the accepted answer to malformed bytes; anything else that escapes ends
    // the run as a finding.
    record_reader reader{std::string(input), "fuzz"};
    try {
        while (!reader.at_end()) {
            reader.number();
            reader.text();
        }
    } catch (const task_file_error&) {
    }

    // The input, cut at form feeds, becomes task.ini, settings.ini and arc.ini.
    const char* names[] = {task_file_name, settings_file_name, arc_file_name};
    std::size_t from = 0;
    for (const char* name : names) {
        // Both min calls keep the offsets within the input. "a\fb" gives cut 1, then from 2 and
        // cut 3, so the files hold "a", "b" and nothing.
        const std::size_t cut = std::min(input.find('\f', from), input.size());
        std::ofstream(fuzz_folder() / name, std::ios::binary | std::ios::trunc)
            << input.substr(from, cut - from);
        from = std::min(cut + 1, input.size());
    }
    try {
        task_table table;
        load_task(fuzz_folder(), table);
    } catch (const task_file_error&) {
    }
    // A try and a table of its own, so this loader runs even when the first one refused the input.
    try {
        task_table table;
        load_task_for_editor(fuzz_folder(), table, [](const std::string&) {});
    } catch (const task_file_error&) {
    }
    return 0;
}
