/*
 * Checks how the error text of cp is turned into facts: first one quoted name is taken off the
 * front of a text, then whole lines have their escaped names made readable, and last a full error
 * output is sorted into counts of what could not be read. The counts come back only when the whole
 * output is understood, since one foreign line makes the result empty.
 */
#include "runner/cp_errors.h"

#include <gtest/gtest.h>

namespace telmaris::runner {
namespace {

TEST(unquote_shell_name, reads_each_form_cp_quotes_a_name_in) {
    struct quoted_case {
        std::string_view quoted;
        std::string name;
        std::string_view left;
    };
    // Adjacent quoted pieces make one name: '/s/./x', $'\n' and 'y' join to x, a line end and y. A
    // plain piece cannot hold a single quote, so it's is written as 'it', \' and 's'. Octal
    // escapes are bytes, two to each Cyrillic letter here: \320\234 is М.
    const quoted_case cases[] = {
        {"'/s/./a.txt' for reading", "/s/./a.txt", " for reading"},
        {"'/s/./it'\\''s': x", "/s/./it's", ": x"},
        {"'/s/./x'$'\\n''y'", "/s/./x\ny", ""},
        {"'/s/./'$'\\320\\234\\320\\276''й'", "/s/./Мой", ""},
        {"$'\\t\\\\\\'' rest", "\t\\'", " rest"},
    };
    for (const quoted_case& c : cases) {
        SCOPED_TRACE(c.quoted);
        // A copy, because the call moves its argument past the name: what remains must be exactly
        // the text after the last quoted piece.
        std::string_view text = c.quoted;
        EXPECT_EQ(unquote_shell_name(text), c.name);
        EXPECT_EQ(text, c.left);
    }
    // No opening quote, no closing quote, or an escape that is not known: each gives no name and
    // must leave the text where it stood.
    for (std::string_view broken : {"plain", "'unended", "$'\\q'", "$'unended"}) {
        SCOPED_TRACE(broken);
        std::string_view text = broken;
        EXPECT_EQ(unquote_shell_name(text), std::nullopt);
        EXPECT_EQ(text, broken) << "nothing is taken from what is not a quoted name";
    }
}

// A line cp wrote where it could not print a name: the name reads as text, the rest as it was.
TEST(with_names_as_text, a_name_cp_escaped_reads_as_its_own_bytes) {
    // Quotes stay around a name that is rewritten, and a plainly quoted one passes unchanged. The
    // apostrophe in can't opens no name, and a piece with an unknown escape such as \q is kept as
    // it came.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"cp: cannot stat '/s/'$'\320\224\320\276\320\272''.txt': No such file or directory",
         "cp: cannot stat '/s/Док.txt': No such file or directory"},
        {"cp: cannot stat $'\320\224': x", "cp: cannot stat 'Д': x"},
        {"cp: cannot stat '/s/plain': No such file", "cp: cannot stat '/s/plain': No such file"},
        {"cp: can't stat '/s/Док': x", "cp: can't stat '/s/Док': x"},
        {"cp: broken $'\\q' quoting", "cp: broken $'\\q' quoting"},
        {"", ""},
    };
    for (const auto& [line, text] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(with_names_as_text(line), text);
    }
}

// Told by the words alone: a name quoted in any of cp's ways, or not at all, changes nothing.
TEST(cp_read_error_counts, only_errors_of_reading_the_source_make_a_copy_with_errors) {
    struct errors_case {
        const char* name;
        std::string_view errors;
        std::optional<cp_read_errors> expected;
    };
    // The three counts are, in order, entries refused by permission, entries gone or replaced, and
    // reads that failed. The cause at the end of the line decides, not the verb: "cannot open"
    // counts in the first with "Permission denied" but in the second with "No such file or
    // directory". Empty output gives no counts rather than three zeros.
    const errors_case cases[] = {
        {"an unreadable file", "cp: cannot open '/s/./secret' for reading: Permission denied\n",
         cp_read_errors{1, 0, 0}},
        {"an unreadable folder, a vanished file and one replaced",
         "cp: cannot access '/s/./closed': Permission denied\n"
         "cp: cannot stat '/s/./sub/gone': No such file or directory\n"
         "cp: skipping file '/s/./log', as it was replaced while being copied\n",
         cp_read_errors{1, 2, 0}},
        {"a file gone between listing and opening, and a read that failed",
         "cp: cannot open '/s/./a' for reading: No such file or directory\n"
         "cp: error reading '/s/./b': Input/output error\n",
         cp_read_errors{0, 1, 1}},
        {"names quoted with double quotes, with a quote and a line end, or with the words inside",
         "cp: cannot open \"/s/./q'uote\" for reading: Permission denied\n"
         "cp: cannot open '/s/./it'\\''s'$'\\n''x' for reading: Permission denied\n"
         "cp: cannot stat '/s/./a: b for reading: c': Permission denied\n",
         cp_read_errors{3, 0, 0}},
        {"an unreadable file and a full disk",
         "cp: cannot open '/s/./secret' for reading: Permission denied\n"
         "cp: error writing './big': No space left on device\n",
         std::nullopt},
        {"a destination that cannot be written",
         "cp: cannot create regular file './a': Permission denied\n", std::nullopt},
        {"a message cut short", "cp: cannot open '/s/./secret' for reading\n", std::nullopt},
        {"a message in another language",
         "cp: не удалось открыть '/s/./x' для чтения: Отказано в доступе\n", std::nullopt},
        {"no error at all", "", std::nullopt},
    };
    for (const errors_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cp_read_error_counts(c.errors), c.expected);
    }
}

} // namespace
} // namespace telmaris::runner
