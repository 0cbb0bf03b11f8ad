#include "taskstore/record_lines.h"
#include "taskstore/task_file_error.h"

#include <gtest/gtest.h>

namespace telmaris::taskstore {
namespace {

TEST(record_writer, writes_one_value_a_line_with_crlf) {
    record_writer writer;
    writer.number(3);
    writer.number(-1);
    writer.number(-32768);
    writer.text("");
    writer.text("C:\\Мои \"документы\"");
    writer.separator(1);
    writer.separator(30);
    EXPECT_EQ(writer.content(), "3\r\n-1\r\n-32768\r\n\"\"\r\n"
                                "\"C:\\Мои \"документы\"\"\r\n"
                                "\"---------1---------\"\r\n"
                                "\"---------30---------\"\r\n");
}

struct number_case {
    const char* line;
    std::optional<std::int16_t> expected;
};

TEST(record_reader, number_lines_read_their_leading_number_rounded_half_to_even) {
    const number_case cases[] = {
        {"3", 3},
        {"", 0},
        {"-1", -1},
        {"3.5", 4},
        {"2.5", 2},
        {"-2.5", -2},
        {" -7x", -7},
        {"\t12", 12},
        {"+5", 5},
        {"abc", 0},
        {"-", 0},
        {".5", 0},
        {"1.5e1", 15},
        {"1e", 1},
        {"32767", 32767},
        {"-32768", -32768},
        {"32767.4", 32767},
        {"32767.5", std::nullopt},
        {"32768", std::nullopt},
        {"-32769", std::nullopt},
        {"1e9", std::nullopt},
        {"1e400", std::nullopt},
        {"-32768.5", -32768},
        {"1e-400", 0},
        {"-1E-400", 0},
        {"-2E-5", 0},
    };
    for (const number_case& c : cases) {
        SCOPED_TRACE(std::string("line \"") + c.line + "\"");
        EXPECT_EQ(parse_number_line(c.line), c.expected);
    }
}

TEST(record_reader, text_lines_drop_their_first_and_last_character) {
    record_reader reader("\"\"\r\n\"a \"quoted\" b\"\n\"Путь\\к\\файлу\"", "t.ini");
    EXPECT_EQ(reader.text(), "");
    EXPECT_EQ(reader.text(), "a \"quoted\" b");
    EXPECT_EQ(reader.text(), "Путь\\к\\файлу");
    EXPECT_TRUE(reader.at_end());
}

TEST(record_reader, failures_have_their_own_kinds) {
    {
        record_reader reader("x\r\n", "t.ini");
        EXPECT_THROW(reader.text(), malformed_line);
    }
    {
        record_reader reader("\r\n", "t.ini");
        EXPECT_THROW(reader.text(), malformed_line);
    }
    {
        // A path cut at a NUL byte would name another file: the whole line is refused.
        record_reader reader(std::string("\"/b/x\0/../victim\"\r\n", 19), "t.ini");
        EXPECT_THROW(reader.text(), malformed_line);
    }
    {
        record_reader reader("40000\r\n", "t.ini");
        EXPECT_THROW(reader.number(), malformed_line);
    }
    {
        record_reader reader("1\r\n", "t.ini");
        reader.number();
        EXPECT_THROW(reader.number(), ended_early);
    }
    {
        record_reader reader("", "t.ini");
        EXPECT_THROW(reader.separator(), ended_early);
    }
}

TEST(record_reader, an_error_names_the_file_and_line) {
    record_reader reader("1\r\n\"ok\"\r\nx\r\n", "arc.ini");
    reader.number();
    reader.text();
    try {
        reader.text();
        FAIL() << "a one-character text line must not read";
    } catch (const malformed_line& error) {
        EXPECT_NE(std::string(error.what()).find("arc.ini, line 3"), std::string::npos);
    }
}

TEST(record_reader, a_1_mb_line_reads_without_trouble) {
    const std::string big(1 << 20, '7');
    record_reader numbers(big + "\r\n", "t.ini");
    EXPECT_THROW(numbers.number(), malformed_line);
    record_reader texts("\"" + big + "\"\r\n", "t.ini");
    EXPECT_EQ(texts.text(), big);
}

} // namespace
} // namespace telmaris::taskstore
