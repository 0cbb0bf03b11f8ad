/*
 * Checks which paths a set of leave-out rules excludes, which rule lines are refused, and which
 * folders count as caches. The shared rule cases run over one list of paths in two ways, by whole
 * path and folder by folder, and both must give the same set. The cache checks need real folders
 * on disk, because they depend on a tag file and what it holds.
 */
#include "taskstore/cache_tag.h"
#include "taskstore/leave_out_rules.h"
#include "tests/support/files.h"
#include "tests/support/leave_out_cases.h"
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>

namespace telmaris::taskstore {
namespace {

using platform::platform_profile;

// Every file whose path a rule leaves out; a folder is left out with what it holds.
std::set<std::string> left_out_by_path(const leave_out_rules& rules) {
    std::set<std::string> out;
    for (const std::string& file : test::leave_out_tree) {
        // The false says that the path names a file. The parent folders are not asked about here,
        // so leaves_out has to account for them itself, as with "logs/today" under the rule
        // "logs/".
        if (rules.leaves_out(file, false)) {
            out.insert(file);
        }
    }
    return out;
}

// The same, found as a copy's walk finds it: a folder left out is never gone into.
std::set<std::string> left_out_by_walk(const leave_out_rules& rules) {
    std::set<std::string> out;
    for (const std::string& file : test::leave_out_tree) {
        bool out_here = false;
        // For "a/b/c" this asks about "a" and then "a/b" as folders, and stops at the first one
        // left out. The file itself is asked about only when no folder above it was.
        for (std::size_t slash = file.find('/'); !out_here && slash != std::string::npos;
             slash = file.find('/', slash + 1)) {
            out_here = rules.leaves_out_entry(file.substr(0, slash), true);
        }
        if (out_here || rules.leaves_out_entry(file, false)) {
            out.insert(file);
        }
    }
    return out;
}

TEST(leave_out_rules, each_rule_set_leaves_out_its_files) {
    for (const test::leave_out_case& c : test::leave_out_cases()) {
        std::string shown;
        for (const std::string& rule : c.rules) {
            shown += rule + " ; ";
        }
        SCOPED_TRACE(shown + (c.profile == platform_profile::windows ? "windows" : "posix"));
        const leave_out_rules rules = leave_out_rules::read(c.rules, c.profile);
        // A refused rule would otherwise show only as a puzzling difference in the sets below.
        EXPECT_TRUE(rules.refused().empty());
        EXPECT_EQ(left_out_by_path(rules), c.left_out);
        EXPECT_EQ(left_out_by_walk(rules), c.left_out);
    }
}

TEST(leave_out_rules, rules_that_cannot_be_read_are_named_by_their_line) {
    // Refusals count lines from 1. Spaces after "!" do not make a pattern, and in "a[]" the "]"
    // straight after "[" is a member of the set, so the bracket is never closed. A bar is refused
    // because the options text splits at the last one: "/src|a|b" would come back as source
    // "/src|a" with rule "b".
    const std::vector<std::string> lines = {"*.tmp", "[abc", "!",   "logs/",
                                            "/",     "!  ",  "a[]", "a|b"};
    const leave_out_rules rules = leave_out_rules::read(lines, platform_profile::posix);
    const std::vector<rule_refusal> expected = {
        {2, "[abc", rule_fault::unclosed_bracket}, {3, "!", rule_fault::empty_pattern},
        {5, "/", rule_fault::empty_pattern},       {6, "!  ", rule_fault::empty_pattern},
        {7, "a[]", rule_fault::unclosed_bracket},  {8, "a|b", rule_fault::holds_bar},
    };
    EXPECT_EQ(rules.refused(), expected);
    EXPECT_TRUE(rules.leaves_out("x.tmp", false)) << "the readable rules still apply";
    EXPECT_TRUE(rules.leaves_out("logs/today", false));

    // The backslash makes "[" an ordinary character. In "[]]x" the first "]" is a member and the
    // second closes the set, so the rule matches "]x".
    const leave_out_rules escaped =
        leave_out_rules::read({"\\[abc", "[]]x"}, platform_profile::posix);
    EXPECT_TRUE(escaped.refused().empty());
    EXPECT_TRUE(escaped.leaves_out("[abc", false));
    EXPECT_TRUE(escaped.leaves_out("]x", false));
}

TEST(leave_out_rules, a_cache_folder_is_one_whose_tag_is_signed) {
    const test::temp_folder tree;
    const std::string signature(cache_tag_signature);
    struct tag_case {
        const char* folder;
        std::string tag_text;
        bool cache;
    };
    // The whole signature is enough, with or without text after it. One character less, or other
    // letter case, makes the file no tag.
    const tag_case cases[] = {
        {"signed", signature + "\n# made by a browser\n", true},
        {"only_signature", signature, true},
        {"short", signature.substr(0, signature.size() - 1), false},
        {"other_text", "Signature: 00000000000000000000000000000000\n", false},
        {"lower_case", "signature: 8a477f597d28d172789f06886806bc55\n", false},
        {"empty", "", false},
    };
    for (const tag_case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::filesystem::create_directory(tree / c.folder);
        test::write_file(tree / c.folder / "CACHEDIR.TAG", c.tag_text);
        EXPECT_EQ(holds_cache_tag(tree / c.folder), c.cache);
    }
    // Something of the right name that is not a file, a missing tag and a missing folder all
    // answer false.
    std::filesystem::create_directories(tree / "tag_is_a_folder" / "CACHEDIR.TAG");
    EXPECT_FALSE(holds_cache_tag(tree / "tag_is_a_folder"));
    std::filesystem::create_directory(tree / "untagged");
    EXPECT_FALSE(holds_cache_tag(tree / "untagged"));
    EXPECT_FALSE(holds_cache_tag(tree / "absent"));
}

} // namespace
} // namespace telmaris::taskstore
