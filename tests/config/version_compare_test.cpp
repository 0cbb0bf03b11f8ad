#include "config/version_compare.h"

#include <gtest/gtest.h>

namespace telmaris::config {
namespace {

using line = changed_line;
using std::nullopt;

TEST(compare_contents, the_changed_lines_side_by_side_the_lines_alike_left_out) {
    struct case_ {
        const char* what;
        std::string version;
        std::string now;
        bool equal;
        bool text;
        std::vector<changed_line> changes;
    };
    const std::vector<case_> cases{
        {"equal", "a\nb\n", "a\nb\n", true, true, {}},
        {"one line changed", "a\nb\nc\n", "a\nB\nc\n", false, true, {{"b", "B"}}},
        {"a line added at the end", "a\n", "a\nb\n", false, true, {{nullopt, "b"}}},
        {"a line removed at the start", "a\nb\n", "b\n", false, true, {{"a", nullopt}}},
        {"two changed, one removed between kept lines",
         "k\nx\ny\nz\nk2\n",
         "k\nX\nY\nk2\n",
         false,
         true,
         {{"x", "X"}, {"y", "Y"}, {"z", nullopt}}},
        {"only the line ends differ", "a\r\nb\r\n", "a\nb\n", false, true, {}},
        {"binary", std::string("a\0b", 3), std::string("a\0c", 3), false, false, {}},
        {"binary, equal", std::string("\0", 1), std::string("\0", 1), true, false, {}},
    };
    for (const case_& c : cases) {
        const comparison result = compare_contents(c.version, c.now);
        EXPECT_EQ(result.equal, c.equal) << c.what;
        EXPECT_EQ(result.text, c.text) << c.what;
        EXPECT_EQ(result.changes, c.changes) << c.what;
    }
}

TEST(compare_contents, a_long_text_is_told_different_without_its_lines) {
    std::string version;
    for (int k = 0; k < 2500; ++k) {
        version += std::to_string(k) + '\n';
    }
    const comparison result = compare_contents(version, version + "end\n");
    EXPECT_FALSE(result.equal);
    EXPECT_FALSE(result.text);
    EXPECT_TRUE(result.changes.empty());
}

} // namespace
} // namespace telmaris::config
