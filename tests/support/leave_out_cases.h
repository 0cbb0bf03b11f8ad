#pragma once

#include "platform/profile.h"

#include <set>
#include <string>
#include <vector>

// One small tree and what each rule set leaves out of it: the same expected list for the rules'
// matcher and for every way a copy is made.
namespace telmaris::test {

// One small tree: every file, by its path from the item's top.
inline const std::vector<std::string> leave_out_tree = {
    "a.tmp",
    "keep.tmp",
    "~$report.docx",
    "report.docx",
    "build/out.o",
    "src/build/gen.c",
    "src/main.c",
    "src/cache",
    "src/node_modules/x.js",
    "node_modules/y/z.js",
    "deep/a/cache/c.bin",
    "cache/top.bin",
    "\xD0\x9E\xD1\x82\xD1\x87\xD1\x91\xD1\x82 \xD0\x9C\xD0\xB0\xD1\x80\xD1\x82.TXT", // Отчёт Март
    "my docs/note.txt",
};

struct leave_out_case {
    std::vector<std::string> rules;
    platform::platform_profile profile;
    std::set<std::string> left_out;
};

inline std::vector<leave_out_case> leave_out_cases() {
    const std::string report_txt = leave_out_tree[12];
    const auto posix = platform::platform_profile::posix;
    const auto windows = platform::platform_profile::windows;
    return {
        {{}, posix, {}},
        {{"", "# *.tmp", "   "}, posix, {}},
        {{"*.tmp"}, posix, {"a.tmp", "keep.tmp"}},
        {{"*.tmp", "!keep.tmp"}, posix, {"a.tmp"}},
        {{"!keep.tmp", "*.tmp"}, posix, {"a.tmp", "keep.tmp"}},
        {{"~$*"}, posix, {"~$report.docx"}},
        {{"?.tmp", "[r]eport.*"}, posix, {"a.tmp", "report.docx"}},
        {{"[!a].tmp"}, posix, {}},
        {{"node_modules/"}, posix, {"src/node_modules/x.js", "node_modules/y/z.js"}},
        // What a folder left out holds cannot be taken back.
        {{"node_modules/", "!z.js"}, posix, {"src/node_modules/x.js", "node_modules/y/z.js"}},
        {{"/build/"}, posix, {"build/out.o"}},
        {{"build/"}, posix, {"build/out.o", "src/build/gen.c"}},
        {{"src/build"}, posix, {"src/build/gen.c"}},
        {{"**/cache/"}, posix, {"deep/a/cache/c.bin", "cache/top.bin"}},
        {{"cache"}, posix, {"src/cache", "deep/a/cache/c.bin", "cache/top.bin"}},
        {{"deep/**/c.bin"}, posix, {"deep/a/cache/c.bin"}},
        {{"src/**", "!src/main.c"},
         posix,
         {"src/build/gen.c", "src/cache", "src/node_modules/x.js"}},
        {{"src/", "!src/"}, posix, {}},
        {{"my docs/"}, posix, {"my docs/note.txt"}},
        {{"*.txt"}, posix, {"my docs/note.txt"}},
        {{"*.txt"}, windows, {"my docs/note.txt", report_txt}},
        {{"\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82*"}, posix, {}},
        {{"\xD0\xBE\xD1\x82\xD1\x87\xD1\x91\xD1\x82*"}, windows, {report_txt}},
        {{"\\BUILD\\"}, windows, {"build/out.o"}},
        {{"*.TMP"}, posix, {}},
    };
}

} // namespace telmaris::test
