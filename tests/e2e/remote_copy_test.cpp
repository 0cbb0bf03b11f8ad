// Copies to a remote through the built Monitor and job runner, against rclone serving a folder
// over SFTP on the loopback, with an rclone configuration of the test's own.
#include "jobs/failure_reason.h"
#include "jobs/job_files.h"
#include "tests/e2e/monitor_program.h"
#include "tests/support/eventually.h"

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <sys/mount.h>
#include <sys/socket.h>
#include <unistd.h>

namespace telmaris {
namespace {

namespace fs = std::filesystem;
using test::eventually;
using test::file_text;
using test::names_in;
using test::write_file;

constexpr const char* password = "s3cret-word";

std::string output_of(const std::string& command) {
    std::string text;
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) {
        return text;
    }
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) {
        text += buffer;
    }
    ::pclose(pipe);
    while (!text.empty() && text.back() == '\n') {
        text.pop_back();
    }
    return text;
}

int free_port() {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
    ::close(socket);
    return ntohs(address.sin_port);
}

bool answers(int port) {
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool connected =
        ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(socket);
    return connected;
}

class remote_copy : public test::monitor_program {
protected:
    void SetUp() override {
        if (!test::on_path("rclone")) {
            GTEST_SKIP() << "rclone is not installed (scripts/install_dependencies.sh)";
        }
        port = free_port();
        const std::string obscured = output_of("rclone obscure '" + std::string(password) + "'");
        const std::string wrong = output_of("rclone obscure not-the-word");
        const auto section = [&](const char* name, const std::string& pass) {
            return "[" + std::string(name) +
                   "]\ntype = sftp\nhost = 127.0.0.1\nport = " + std::to_string(port) +
                   "\nuser = backup\npass = " + pass + "\n\n";
        };
        // A remote that asks for its password as it runs: no one is there to type it.
        const std::string asking =
            "[ask]\ntype = sftp\nhost = 127.0.0.1\nport = " + std::to_string(port) +
            "\nuser = backup\nask_password = true\n";
        dav_port = free_port();
        const std::string dav =
            "[dav]\ntype = webdav\nurl = http://127.0.0.1:" + std::to_string(dav_port) +
            "\nvendor = other\nuser = backup\npass = " + obscured + "\n";
        write_file(config_folder / "rclone.conf",
                   section("nas", obscured) + section("wrong", wrong) + asking + dav);
        ::setenv("RCLONE_CONFIG", (config_folder / "rclone.conf").c_str(), 1);
        fs::create_directories(disk / "docs" / "sub");
        write_file(disk / "docs" / "a.txt", "alpha");
        write_file(disk / "docs" / "sub" / "b.txt", "beta");
        serve(served.path());
    }

    void TearDown() override {
        stop_serving();
        ::unsetenv("RCLONE_CONFIG");
    }

    void serve(const fs::path& folder, const char* protocol = "sftp") {
        const int on = std::string_view(protocol) == "sftp" ? port : dav_port;
        server = test::start_program("/usr/bin/rclone",
                                     {"serve", protocol, "--addr",
                                      "127.0.0.1:" + std::to_string(on), "--user", "backup",
                                      "--pass", password, platform::path_text(folder)},
                                     config_folder.path());
        ASSERT_TRUE(server);
        ASSERT_TRUE(eventually([&] { return answers(on); })) << "rclone serve did not answer";
    }

    void stop_serving() {
        if (server) {
            test::kill_program(*server);
            server.reset();
        }
    }

    taskstore::task_item remote_item(const std::string& remote, int keep) const {
        taskstore::task_item item = folder_item(disk / "docs", disk / "dest");
        item.dest1 = "rclone:" + remote + ":backups";
        item.keep1 = static_cast<std::int16_t>(keep);
        return item;
    }

    std::vector<std::string> on_remote() const { return names_in(served / "backups"); }

    /// The reason kinds of the journal's failed copies.
    std::vector<jobs::reason_kind> failures() const {
        std::vector<jobs::reason_kind> kinds;
        for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
            if (record.entry.event == taskstore::journal_event::job_failed) {
                kinds.push_back(jobs::reason_of_detail(record.entry.detail).kind);
            }
        }
        return kinds;
    }

    /// The password, plain or as the configuration holds it, in no file of the program folder.
    void expect_no_password_in_program_folder() const {
        const std::string config = file_text(config_folder / "rclone.conf");
        const auto pass = config.find("pass = ");
        const std::string obscured = config.substr(pass + 7, config.find('\n', pass) - pass - 7);
        for (const auto& entry : fs::recursive_directory_iterator(program.path())) {
            if (entry.is_regular_file()) {
                const std::string text = file_text(entry.path());
                EXPECT_EQ(text.find(password), std::string::npos) << entry.path();
                EXPECT_EQ(text.find(obscured), std::string::npos) << entry.path();
            }
        }
    }

    test::temp_folder served;
    test::temp_folder config_folder;
    int port = 0;
    int dav_port = 0;
    std::optional<test::process> server;
};

TEST_F(remote_copy, dated_copies_are_made_whole_and_rotated_past_the_keep_count) {
    fs::create_directories(served / "backups" / "docs_01.01.2020");
    write_file(served / "backups" / "docs_01.01.2020" / "old.txt", "old");
    fs::create_directories(served / "backups" / "docs_02.01.2020");
    taskstore::task_item item = remote_item("nas", 2);
    item.made1 = 2;
    save({item});
    ASSERT_TRUE(
        taskstore::write_ledger(program.path(), {{1, 1, "rclone:nas:backups/docs_01.01.2020"},
                                                 {1, 1, "rclone:nas:backups/docs_02.01.2020"}}));

    ASSERT_EQ(run_once(), 0);

    const fs::path copy = served / "backups" / ("docs_" + today);
    EXPECT_EQ(file_text(copy / "a.txt"), "alpha");
    EXPECT_EQ(file_text(copy / "sub" / "b.txt"), "beta");
    EXPECT_TRUE(eventually([&] {
        return on_remote() == std::vector<std::string>{"docs_02.01.2020", "docs_" + today};
    })) << "left at the remote: "
        << testing::PrintToString(on_remote());
    EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, "rclone:nas:backups/docs_02.01.2020"},
                                                {1, 1, "rclone:nas:backups/docs_" + today}}));
    EXPECT_EQ(loaded().item(1).made1, 2);
    expect_no_password_in_program_folder();
}

TEST_F(remote_copy, keep_all_keeps_every_copy_and_an_undated_copy_is_replaced_whole) {
    fs::create_directories(served / "backups" / "docs_01.01.2020");
    taskstore::task_item item = remote_item("nas", 1);
    item.keep_all1 = 1;
    item.made1 = 1;
    save({item});
    ASSERT_TRUE(
        taskstore::write_ledger(program.path(), {{1, 1, "rclone:nas:backups/docs_01.01.2020"}}));
    ASSERT_EQ(run_once(), 0);
    EXPECT_EQ(on_remote(), (std::vector<std::string>{"docs_01.01.2020", "docs_" + today}));
    // Copies kept for ever are counted, never recorded for rotation.
    EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, "rclone:nas:backups/docs_01.01.2020"}}));
    EXPECT_EQ(loaded().item(1).made1, 2);

    // Without the date the old copy is replaced: a file gone from the source goes from the copy.
    item = remote_item("nas", 1);
    item.add_date1 = 0;
    save({item});
    ASSERT_TRUE(taskstore::write_ledger(program.path(), {}));
    ASSERT_EQ(run_once(), 0);
    fs::remove(disk / "docs" / "a.txt");
    ASSERT_EQ(run_once(), 0);
    EXPECT_EQ(names_in(served / "backups" / "docs"), std::vector<std::string>{"sub"});
    EXPECT_EQ(on_remote(), (std::vector<std::string>{"docs", "docs_01.01.2020", "docs_" + today}));
}

TEST_F(remote_copy, an_archive_is_made_locally_and_copied_whole) {
    if (!test::on_path("7zz")) {
        GTEST_SKIP() << "7zz is not installed; the archive needs it";
    }
    taskstore::task_item item = remote_item("nas", 3);
    item.arc_on1 = 1;
    item.arc_cmd1 = "7zz a -bso0";
    save({item});
    ASSERT_EQ(run_once(), 0);
    const std::string name = "docs_" + today + ".7z";
    EXPECT_EQ(on_remote(), std::vector<std::string>{name});
    EXPECT_GT(fs::file_size(served / "backups" / name), 0U);
    EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, "rclone:nas:backups/" + name}}));
    // The local staging folder of the archive is gone with its job.
    EXPECT_EQ(names_in(jobs::jobs_folder_of(program.path())), std::vector<std::string>{});
}

TEST_F(remote_copy, failures_are_told_and_leave_nothing_partial_nor_lose_a_good_copy) {
    struct failing {
        const char* what;
        const char* remote;
        bool server_stopped;
        jobs::reason_kind told;
    };
    const failing cases[] = {
        {"a wrong password", "wrong", false, jobs::reason_kind::remote_login_refused},
        {"a password asked", "ask", false, jobs::reason_kind::remote_password_asked},
        {"the server stopped before the copy", "nas", true, jobs::reason_kind::remote_unreachable},
    };
    for (const failing& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(served / "backups");
        fs::create_directories(served / "backups" / "docs_01.01.2020");
        write_file(served / "backups" / "docs_01.01.2020" / "a.txt", "kept");
        taskstore::task_item item = remote_item(c.remote, 1);
        item.made1 = 1;
        save({item});
        const std::string old_copy = "rclone:" + std::string(c.remote) + ":backups/docs_01.01.2020";
        ASSERT_TRUE(taskstore::write_ledger(program.path(), {{1, 1, old_copy}}));
        fs::remove(program / "runs.log");
        if (c.server_stopped) {
            stop_serving();
        }
        ASSERT_EQ(run_once(), 1) << "a failed copy is a failed run";
        if (c.server_stopped) {
            serve(served.path());
        }
        EXPECT_EQ(failures(), std::vector<jobs::reason_kind>{c.told});
        EXPECT_EQ(on_remote(), std::vector<std::string>{"docs_01.01.2020"});
        EXPECT_EQ(file_text(served / "backups" / "docs_01.01.2020" / "a.txt"), "kept");
        EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, old_copy}}));
        expect_no_password_in_program_folder();
    }
}

TEST_F(remote_copy, over_webdav_a_copy_is_made_whole_and_replaced_whole) {
    stop_serving();
    serve(served.path(), "webdav");
    taskstore::task_item item = remote_item("dav", 1);
    item.add_date1 = 0;
    save({item});
    ASSERT_EQ(run_once(), 0);
    EXPECT_EQ(file_text(served / "backups" / "docs" / "sub" / "b.txt"), "beta");
    fs::remove(disk / "docs" / "a.txt");
    ASSERT_EQ(run_once(), 0);
    EXPECT_EQ(on_remote(), std::vector<std::string>{"docs"});
    EXPECT_EQ(names_in(served / "backups" / "docs"), std::vector<std::string>{"sub"});
    EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, "rclone:dav:backups/docs"}}));
}

TEST_F(remote_copy, a_full_remote_is_told_with_nothing_left_there) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "a small tmpfs to serve needs root";
    }
    const test::temp_folder small;
    if (::mount("tmpfs", small.path().c_str(), "tmpfs", 0, "size=64k") != 0) {
        GTEST_SKIP() << "no tmpfs could be mounted here";
    }
    stop_serving();
    serve(small.path());
    fs::create_directories(disk / "docs" / "big");
    write_file(disk / "docs" / "big" / "large.bin", std::string(512 * 1024, 'x'));
    save({remote_item("nas", 1)});
    ASSERT_EQ(run_once(), 1);
    stop_serving();
    const std::vector<std::string> left = names_in(small / "backups");
    ::umount(small.path().c_str());
    // rclone serve tells a full disk in more than one way: "no space left", a closed pipe, or
    // now and then not at all, when the check finds the copy short. Whichever, the copy fails
    // whole, and "no room" is told when the words say so.
    const std::vector<jobs::reason_kind> told = failures();
    ASSERT_EQ(told.size(), 1U) << file_text(program / "runs.log");
    EXPECT_TRUE(told[0] == jobs::reason_kind::remote_no_room ||
                told[0] == jobs::reason_kind::remote_check_failed ||
                told[0] == jobs::reason_kind::remote_failed)
        << file_text(program / "runs.log");
    EXPECT_EQ(left, std::vector<std::string>{});
    EXPECT_EQ(ledger(), taskstore::copy_ledger{});
}

TEST_F(remote_copy, a_dead_jobs_staging_at_the_remote_is_cleared_by_the_next_copy) {
    const std::string dead = ".telmaris-unfinished-00000000000000000001-0000abcd";
    fs::create_directories(served / "backups" / dead);
    write_file(served / "backups" / dead / "half.txt", "half");
    save({remote_item("nas", 3)});
    ASSERT_EQ(run_once(), 0);
    EXPECT_EQ(on_remote(), std::vector<std::string>{"docs_" + today});
}

} // namespace
} // namespace telmaris
