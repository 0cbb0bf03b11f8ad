/*
 * Checks which names pass for a copy of an item at a destination, first as bare names and then as
 * whole paths. Both tests share an item that copies "docs" and packs at the second destination
 * alone, so an archive name has to pass there and fail at the first. Paths are judged by the posix
 * profile, on Windows too.
 */
#include "monitor/copy_names.h"

#include <gtest/gtest.h>
#include <string>

namespace telmaris::monitor {
namespace {

using platform::platform_profile;

// A path written from the root of the disk: "/b" is C:/b on Windows.
#ifdef _WIN32
constexpr const char* disk_root = "C:";
#else
constexpr const char* disk_root = "";
#endif
std::string rooted(const std::string& path) {
    return disk_root + path;
}

taskstore::task_item item_packing_at_2() {
    taskstore::task_item item;
    item.source = rooted("/data/docs");
    item.dest1 = rooted("/b");
    item.dest2 = rooted("/packed");
    item.arc_on2 = 1;
    return item;
}

struct name_case {
    const char* name;
    bool at_1;
    bool at_2; ///< the destination that packs
};

TEST(is_copy_name, is_the_source_then_a_real_date_then_an_archive_ending_where_it_packs) {
    const taskstore::task_item item = item_packing_at_2();
    // The date must be real and zero-padded: 29.02 passes in 2024, a leap year, and fails in 2021.
    const name_case cases[] = {
        {"docs", true, true},
        {"docs_08.04.2021", true, true},
        {"docs_29.02.2024", true, true},
        {"docs.7z", false, true},
        {"docs_08.04.2021.rar", false, true},
        {"docs_29.02.2021", false, false},
        {"docs_8.4.2021", false, false},
        {"docs_08.04.2021x", false, false},
        {"docs.zip", false, false},
        {"docsx", false, false},
        {"user folder", false, false},
        {"", false, false},
    };
    for (const name_case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(is_copy_name(item, 1, c.name, platform_profile::posix), c.at_1);
        EXPECT_EQ(is_copy_name(item, 2, c.name, platform_profile::posix), c.at_2);
    }
}

TEST(not_a_copy_of, only_a_copy_name_directly_in_the_destination_is_one) {
    const taskstore::task_item item = item_packing_at_2();
    const auto why = [&](const std::string& path) {
        return not_a_copy_of(item, 1, rooted(path), platform_profile::posix);
    };
    // An empty result means the path is accepted; a refusal carries its reason as text.
    EXPECT_FALSE(why("/b/docs_08.04.2021"));
    // Wrong names, extra levels, dot parts, doubled or trailing separators and other folders are
    // refused.
    for (const char* refused : {"/b/user folder", "/b/sub/docs", "/b/../docs", "/b/./docs",
                                "/b//docs", "/b/docs/", "/elsewhere/docs", "/b", "/b/"}) {
        SCOPED_TRACE(refused);
        const std::optional<std::string> reason = why(refused);
        ASSERT_TRUE(reason);
        EXPECT_FALSE(reason->empty());
    }
    // With an empty first argument, even a folder and name that fit the item above are no copy.
    EXPECT_FALSE(is_copy_in({}, {rooted("/b"), "docs"}, platform_profile::posix));
}

} // namespace
} // namespace telmaris::monitor
