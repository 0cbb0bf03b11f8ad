// The other process of the journal's writer tests: append_journal_lines WRITER COUNT LIMIT, started
// in the folder of the journal, appends COUNT lines of writer WRITER to runs.log, moved aside to
// runs.1.log past LIMIT bytes. Writer 1's lines are short and writer 2's long, so that a line
// written over another shows as torn.
#include "platform/append_file.h"
#include "taskstore/run_journal.h"

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    using namespace telmaris::taskstore;
    const int writer = std::atoi(argv[1]);
    const int count = std::atoi(argv[2]);
    const std::uintmax_t limit = std::strtoull(argv[3], nullptr, 10);
    const std::string source(writer == 1 ? 60 : 300, static_cast<char>('a' + writer - 1));
    for (int n = 0; n < count; ++n) {
        const journal_entry entry{
            journal_event::copy_recorded, writer, 1, source, std::to_string(n), ""};
        if (!telmaris::platform::append_whole(journal_file_name,
                                              journal_line(entry, {2026, 1, 1}, "1:02:03"), limit,
                                              older_journal_file_name)) {
            return 1;
        }
    }
    return 0;
}
