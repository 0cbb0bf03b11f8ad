/*
 * These tests pin down the three outcomes of file_lock::acquire: held, busy and no_lock_file.
 * Contention is tried inside one process and then between two, where the waiting side has to
 * succeed after the holder lets go. Both two-process variants depend on a signal, a pipe byte or a
 * marker file, to prove the lock is taken before the other side tries it.
 */
#include "platform/file_lock.h"
#include "tests/support/temp_folder.h"

#include <gtest/gtest.h>
#include <thread>
#ifdef _WIN32
#include "platform/file_ops.h"
#include "tests/support/eventually.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"
#else
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace telmaris::platform {
namespace {

using namespace std::chrono_literals;

TEST(file_lock, one_holder_at_a_time_even_within_one_process) {
    const test::temp_folder folder;
    const auto lock_file = folder / "telmaris.lock";
    auto first = file_lock::acquire(lock_file, 0ms);
    ASSERT_TRUE(first.lock);
    const lock_attempt second = file_lock::acquire(lock_file, 30ms);
    EXPECT_EQ(second.result, lock_attempt::outcome::busy);
    EXPECT_FALSE(second.lock);
    // Destroying the owned lock is what releases it, so `first` has to stay alive through the
    // second attempt.
    first.lock.reset();
    EXPECT_EQ(file_lock::acquire(lock_file, 0ms).result, lock_attempt::outcome::held);
}

#ifndef _WIN32
TEST(file_lock, a_waiting_process_gets_the_lock_once_it_is_released) {
    const test::temp_folder folder;
    const auto lock_file = folder / "telmaris.lock";
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    // The child is forked before the lock exists: a forked copy of a held lock would hold it too.
    const pid_t child = ::fork();
    // The child blocks on the pipe until the parent holds the lock. Its zero-wait attempt must
    // then fail, and the 5000 ms one must outlast the rest of the parent's hold. It leaves through
    // _exit, so it neither runs the remaining tests nor destroys its copy of `folder`.
    if (child == 0) {
        char byte = 0;
        const bool told = ::read(go[0], &byte, 1) == 1;
        const bool refused = !file_lock::acquire(lock_file, 0ms).lock;
        const bool got_it = file_lock::acquire(lock_file, 5000ms).lock != nullptr;
        ::_exit(told && refused && got_it ? 0 : 1);
    }
    auto held = file_lock::acquire(lock_file, 0ms).lock;
    ASSERT_TRUE(held);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    // Gives the child time to make its zero-wait attempt while the lock is still held; with an
    // immediate release that attempt could succeed and the child would exit with 1.
    std::this_thread::sleep_for(200ms);
    held.reset();
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(go[0]);
    ::close(go[1]);
}
#else
// The other process is a helper program that holds the lock until it is told to let go.
TEST(file_lock, a_waiting_process_gets_the_lock_once_it_is_released) {
    const test::temp_folder folder;
    const auto lock_file = folder / "telmaris.lock";
    const auto held = folder / "held";
    const auto release = folder / "release";
    std::optional<int> status;
    std::thread other([&] {
        status = test::run_program(program_folder() / "hold_lock.exe", {lock_file, held, release});
    });
    const bool taken = test::eventually([&] { return std::filesystem::exists(held); });
    if (taken) {
        EXPECT_EQ(file_lock::acquire(lock_file, 30ms).result, lock_attempt::outcome::busy);
    }
    // Written even when `taken` is false, so that a helper that gets the lock late still ends and
    // join can return.
    test::write_file(release, "");
    if (taken) {
        EXPECT_EQ(file_lock::acquire(lock_file, 5000ms).result, lock_attempt::outcome::held);
    }
    // The thread writes `status`, so it may be read only after the join.
    other.join();
    EXPECT_TRUE(taken) << "the other process never took the lock";
    EXPECT_EQ(status, 0);
}
#endif

TEST(file_lock, a_lock_file_that_cannot_be_made_gives_no_lock) {
    const lock_attempt attempt = file_lock::acquire("/nonexistent-folder/telmaris.lock", 0ms);
    EXPECT_EQ(attempt.result, lock_attempt::outcome::no_lock_file);
    EXPECT_FALSE(attempt.lock);
}

} // namespace
} // namespace telmaris::platform
