#include "platform/job_description.h"
#include "tests/support/files.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace telmaris::platform {
namespace {

// A description is a runner's while it holds it, and a settling Monitor's once taken: never both.
TEST(job_description, only_a_description_nobody_holds_can_be_taken) {
    const test::temp_folder folder;
    const auto path = folder / "a.job";
    auto held = held_description::create(path, "a job");
    ASSERT_TRUE(held);
    EXPECT_TRUE(description_is_held(path));
    EXPECT_FALSE(held_description::take_abandoned(path));
    held.reset();
    EXPECT_FALSE(description_is_held(path));

    const auto taken = held_description::take_abandoned(path);
    ASSERT_TRUE(taken);
    EXPECT_TRUE(description_is_held(path));
    EXPECT_FALSE(held_description::take_abandoned(path));
    EXPECT_FALSE(held_description::take_abandoned(folder / "gone.job"));
}

// It appears whole under its name, beside nothing else, and never over a file of that name.
TEST(job_description, is_created_whole_and_never_over_another) {
    const test::temp_folder folder;
    const auto path = folder / "a.job";
    auto held = held_description::create(path, "source=/data/source\n");
    ASSERT_TRUE(held);
    EXPECT_EQ(test::names_in(folder.path()), (std::vector<std::string>{"a.job"}));
    // Held, it cannot be read everywhere.
    held.reset();
    EXPECT_EQ(test::file_text(path), "source=/data/source\n");

    EXPECT_FALSE(held_description::create(path, "source=/data/other\n"));
    EXPECT_EQ(test::file_text(path), "source=/data/source\n");
    EXPECT_EQ(test::names_in(folder.path()).size(), 1U);
}

} // namespace
} // namespace telmaris::platform
