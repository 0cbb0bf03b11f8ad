// The task files hold the system's ANSI code page. These run at 1251 and again at 1252: a text
// is written byte for byte as that code page has it, or refused when it has no exact place there.
#include "platform/file_ops.h"
#include "tests/support/eventually.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <windows.h>

namespace telmaris::platform {
namespace {

using test::file_text;
using test::temp_folder;

struct code_page_case {
    const char* name;
    const char* utf8;
    const char* in_1251; ///< nothing: 1251 cannot hold it
    const char* in_1252;
};

const code_page_case cases[] = {
    {"plain ASCII path", R"(C:\Backup\a 1.txt)", R"(C:\Backup\a 1.txt)", R"(C:\Backup\a 1.txt)"},
    {"Cyrillic", "Документы Ёё", "\xC4\xEE\xEA\xF3\xEC\xE5\xED\xF2\xFB \xA8\xB8", nullptr},
    {"Latin accents", "Größe café", nullptr,
     "Gr\xF6\xDF"
     "e caf\xE9"},
    {"euro sign", "€", "\x88", "\x80"},
    {"a character neither has", "отчёт 中", nullptr, nullptr},
    // 1252 would write the look-alike "A" if it were allowed to guess.
    {"a letter with only a look-alike", "Ā", nullptr, nullptr},
};

std::optional<std::string> expected_bytes(const code_page_case& c) {
    const char* bytes = ::GetACP() == 1251 ? c.in_1251 : c.in_1252;
    return bytes != nullptr ? std::optional<std::string>(bytes) : std::nullopt;
}

class code_page : public testing::Test {
protected:
    void SetUp() override {
        if (::GetACP() != 1251 && ::GetACP() != 1252) {
            GTEST_SKIP() << "the cases are for code pages 1251 and 1252, this system has "
                         << ::GetACP();
        }
    }
};

TEST_F(code_page, text_converts_exactly_or_not_at_all) {
    for (const code_page_case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> expected = expected_bytes(c);
        EXPECT_EQ(to_file_code_page(c.utf8), expected);
        if (expected) {
            EXPECT_EQ(from_file_code_page(*expected), c.utf8);
        }
    }
}

TEST_F(code_page, a_file_holds_the_code_page_bytes_or_keeps_its_old_text) {
    const temp_folder folder;
    const auto file = folder / "task.ini";
    for (const code_page_case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(replace_file_whole(file, "old\r\n"));
        const std::string text = std::string("\"") + c.utf8 + "\"\r\n";
        const std::optional<std::string> expected = expected_bytes(c);
        EXPECT_EQ(replace_file_whole(file, text), expected.has_value());
        EXPECT_EQ(file_text(file), expected ? "\"" + *expected + "\"\r\n" : "old\r\n");
        if (expected) {
            EXPECT_EQ(read_text_file(file).text, text);
        }
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                                std::filesystem::directory_iterator()),
                  1)
            << "no temporary file may stay behind";
    }
}

} // namespace
} // namespace telmaris::platform
