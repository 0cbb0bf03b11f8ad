#include "taskstore/item_copies.h"
#include "tests/support/fake_job_starter.h"
#include "tests/support/task_items.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace telmaris::taskstore {
namespace {

// Fails to start the jobs whose number (from 0) is in `failing`, as a starter may that cannot
// fork or find its program; the rest start as the fake does.
class failing_starter final : public platform::job_starter {
public:
    explicit failing_starter(std::vector<int> failing) : failing_(std::move(failing)) {}
    std::unique_ptr<platform::job> start(std::vector<platform::command> commands) override {
        const int number = asked_++;
        if (std::find(failing_.begin(), failing_.end(), number) != failing_.end()) {
            throw std::runtime_error("cannot start");
        }
        return jobs.start(std::move(commands));
    }
    test::fake_job_starter jobs;

private:
    std::vector<int> failing_;
    int asked_ = 0;
};

task_item two_destinations() {
    task_item made = test::item("/home/u/Docs", 2, "/b1");
    made.dest2 = "/b2/";
    return made;
}

TEST(start_item_copies, a_destination_that_cannot_start_does_not_stop_the_next) {
    failing_starter starter({0});
    const std::vector<started_copy> started = start_item_copies(
        two_destinations(), "rar", {2021, 4, 8}, platform::platform_profile::posix, starter);
    ASSERT_EQ(started.size(), 2U);
    EXPECT_EQ(started[0].destination, 1);
    EXPECT_EQ(started[0].copy_path, "/b1/Docs");
    EXPECT_EQ(started[0].job, nullptr);
    EXPECT_EQ(started[1].destination, 2);
    EXPECT_EQ(started[1].copy_path, "/b2/Docs");
    EXPECT_NE(started[1].job, nullptr);
    ASSERT_EQ(starter.jobs.jobs.size(), 1U);
    EXPECT_EQ(starter.jobs.jobs[0].commands.front().args.back(), "/b2/Docs");
}

TEST(start_item_copies, only_set_destinations_are_started) {
    failing_starter starter({});
    task_item second_only = two_destinations();
    second_only.dest1.clear();
    for (const auto& [item, expected] :
         {std::pair{test::item("/home/u/Docs", 2, "/b1"), std::vector<int>{1}},
          std::pair{second_only, std::vector<int>{2}},
          std::pair{test::item("/home/u/Docs", 2), std::vector<int>{}}}) {
        std::vector<int> destinations;
        for (const started_copy& copy : start_item_copies(
                 item, "rar", {2021, 4, 8}, platform::platform_profile::posix, starter)) {
            destinations.push_back(copy.destination);
        }
        EXPECT_EQ(destinations, expected) << item.dest1 << " | " << item.dest2;
    }
}

} // namespace
} // namespace telmaris::taskstore
