// Copies to a remote through the built Monitor and job runner, against rclone serving a folder
// over SFTP on the loopback, with an rclone configuration of the test's own.
#include "jobs/copy_names.h"
#include "jobs/failure_reason.h"
#include "jobs/job_files.h"
#include "platform/job_description.h"
#include "taskstore/copy_commands.h"
#include "taskstore/options_file.h"
#include "tests/e2e/monitor_program.h"
#include "tests/jobs/real_run_support.h"
#include "tests/support/eventually.h"
#include "tests/support/loopback.h"

#include <csignal>
#include <cstdlib>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <sys/mount.h>
#include <unistd.h>

namespace telmaris {
namespace {

namespace fs = std::filesystem;
using test::answers;
using test::eventually;
using test::file_text;
using test::free_port;
using test::names_in;
using test::output_of;
using test::write_file;

// Given in plain form to the serving rclone and in obscured form to the configuration. The search
// for leaked passwords looks for both forms.
constexpr const char* password = "s3cret-word";

// Serves the folder `served` as the remote, so a test lays out and checks the remote's contents
// directly on disk while the job reaches the same files as rclone:nas:backups. Four remotes are
// configured: nas, wrong and ask lead to the SFTP port, dav to the WebDAV port. Only one server
// runs at a time, and a test may stop it and start it again on the same port.
class remote_copy : public test::monitor_program {
protected:
    // When rclone is absent the skip leaves before any server is started, yet TearDown still runs,
    // so it must cope with having nothing to stop.
    void SetUp() override {
        if (!test::on_path("rclone")) {
            GTEST_SKIP() << "rclone is not installed (scripts/install_dependencies.sh)";
        }
        // Chosen once and written into the configuration, so every later restart of the server has
        // to use the same port.
        port = free_port();
        // rclone expects `pass` in its configuration in obscured form; the plain word there would
        // not be accepted as the password.
        const std::string obscured = output_of("rclone obscure '" + std::string(password) + "'");
        const std::string wrong = output_of("rclone obscure not-the-word");
        // The nas and wrong sections differ only in the password, so a failure with wrong comes
        // from the login and not from the address.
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
        // The file must be complete before the variable below names it, and both must be in place
        // before a run, since the programs the test starts get their remotes from there. The nas
        // section comes first, and the password search relies on that.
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

    // Call stop_serving first when a server is running: `server` holds one process, and a second
    // start would replace the handle of the first. It returns once the port answers, so a run
    // started afterwards does not race the server's start.
    void serve(const fs::path& folder, const char* protocol = "sftp") {
        // Any protocol other than "sftp" gets the WebDAV port, where only the dav remote points.
        const int on = std::string_view(protocol) == "sftp" ? port : dav_port;
        server = test::start_program("/usr/bin/rclone",
                                     {"serve", protocol, "--addr",
                                      "127.0.0.1:" + std::to_string(on), "--user", "backup",
                                      "--pass", password, platform::path_text(folder)},
                                     config_folder.path());
        ASSERT_TRUE(server);
        ASSERT_TRUE(eventually([&] { return answers(on); })) << "rclone serve did not answer";
    }

    // May be called with no server running, as TearDown does after a test that stopped its own.
    void stop_serving() {
        if (server) {
            test::kill_program(*server);
            server.reset();
        }
    }

    // Starts from the dated folder item and replaces its local destination, so remote "nas" gives
    // "rclone:nas:backups". The date stays on until a test clears add_date1.
    taskstore::task_item remote_item(const std::string& remote, int keep) const {
        taskstore::task_item item = folder_item(disk / "docs", disk / "dest");
        item.dest1 = "rclone:" + remote + ":backups";
        item.keep1 = static_cast<std::int16_t>(keep);
        return item;
    }

    // Read from the disk and not through rclone, so it works with the server stopped too. The
    // expected lists are in name order, where names starting with a dot come before "docs".
    std::vector<std::string> on_remote() const { return names_in(served / "backups"); }

    /// Every file under `folder` by its path there, with its content.
    static std::map<fs::path, std::string> files_in(const fs::path& folder) {
        // Keys are paths relative to `folder`, so a source and its copy compare equal although
        // they lie in different places. Empty folders do not show up here and need a check of
        // their own.
        std::map<fs::path, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file()) {
                files.emplace(entry.path().lexically_relative(folder), file_text(entry.path()));
            }
        }
        return files;
    }

    /// How many files the staging folders at the remote hold now, as a copy writes them.
    int staged_files() const {
        int count = 0;
        // The copy goes on writing while this walks, so an entry may vanish at any moment. The
        // error_code forms end the walk of that folder instead of throwing, and the count may then
        // fall short, which a caller polling for a minimum can bear.
        std::error_code error;
        for (const std::string& name : on_remote()) {
            if (name.starts_with(jobs::staging_prefix)) {
                for (fs::recursive_directory_iterator it(served / "backups" / name, error), end;
                     !error && it != end; it.increment(error)) {
                    count += it->is_regular_file(error) ? 1 : 0;
                }
            }
        }
        return count;
    }

    /// The reason kinds of the journal's failed copies.
    std::vector<jobs::reason_kind> failures() const {
        std::vector<jobs::reason_kind> kinds;
        for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
            if (record.entry.event == taskstore::journal_event::job_failed) {
                // The kind is worked out from the detail text in the journal, so these checks also
                // cover that the text can be read back into its reason.
                kinds.push_back(jobs::reason_of_detail(record.entry.detail).kind);
            }
        }
        return kinds;
    }

    /// The password, plain or as the configuration holds it, in no file of the program folder.
    void expect_no_password_in_program_folder() const {
        const std::string config = file_text(config_folder / "rclone.conf");
        const auto pass = config.find("pass = ");
        // Takes the rest of the line after the 7 characters of "pass = ". With the match at 100
        // and the line's end at 110 the length is 110 - 100 - 7 = 3. The first match is the nas
        // section's password.
        const std::string obscured = config.substr(pass + 7, config.find('\n', pass) - pass - 7);
        // Goes through the journal, the task files and whatever the jobs left behind. The
        // configuration has to lie outside this folder, or its own password would be found.
        for (const auto& entry : fs::recursive_directory_iterator(program.path())) {
            if (entry.is_regular_file()) {
                const std::string text = file_text(entry.path());
                EXPECT_EQ(text.find(password), std::string::npos) << entry.path();
                EXPECT_EQ(text.find(obscured), std::string::npos) << entry.path();
            }
        }
    }

    test::temp_folder served;
    // Kept apart from the program folder, which is searched for the password.
    test::temp_folder config_folder;
    int port = 0;
    int dav_port = 0;
    // Empty while no server runs.
    std::optional<test::process> server;
};

TEST_F(remote_copy, dated_copies_are_made_whole_and_rotated_past_the_keep_count) {
    fs::create_directories(served / "backups" / "docs_01.01.2020");
    write_file(served / "backups" / "docs_01.01.2020" / "old.txt", "old");
    fs::create_directories(served / "backups" / "docs_02.01.2020");
    fs::create_directories(disk / "docs" / "empty" / "deeper");
    // Two copies are recorded and two are kept, so today's makes three and the oldest, of
    // 01.01.2020, has to go. made1 is set to agree with the two ledger records below.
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
    EXPECT_TRUE(fs::is_directory(copy / "empty" / "deeper")) << "an empty folder is copied too";
    // Polled, because an old copy's deletion at the remote can still be under way when Monitor has
    // ended.
    EXPECT_TRUE(eventually([&] {
        return on_remote() == std::vector<std::string>{"docs_02.01.2020", "docs_" + today};
    })) << "left at the remote: "
        << testing::PrintToString(on_remote());
    EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, "rclone:nas:backups/docs_02.01.2020"},
                                                {1, 1, "rclone:nas:backups/docs_" + today}}));
    // Two copies before, one made and one rotated out: 2 + 1 - 1 = 2.
    EXPECT_EQ(loaded().item(1).made1, 2);
    expect_no_password_in_program_folder();
}

// The remote's copy holds what the item's rules leave in, and is checked against that alone.
TEST_F(remote_copy, a_copy_with_rules_leaves_out_what_they_name_and_is_checked_without_it) {
    // Three files are to be left out: x.tmp by its pattern, and CACHEDIR.TAG and page.bin because
    // their folder is marked as a cache. keep.tmp fits the pattern too but is brought back by the
    // "!" rule.
    write_file(disk / "docs" / "x.tmp", "scratch");
    write_file(disk / "docs" / "keep.tmp", "kept");
    fs::create_directories(disk / "docs" / "web");
    // A folder counts as a cache only when its CACHEDIR.TAG begins with this standard signature,
    // so the text must stay exactly as it is.
    write_file(disk / "docs" / "web" / "CACHEDIR.TAG",
               "Signature: 8a477f597d28d172789f06886806bc55\n");
    write_file(disk / "docs" / "web" / "page.bin", "cached");
    const std::string docs = platform::path_text(disk / "docs");
    taskstore::options options;
    options.set_all("leave_out", {docs + "|*.tmp", docs + "|!keep.tmp"});
    options.set_all("skip_caches", {docs});
    ASSERT_TRUE(taskstore::write_options(program.path(), options));
    save({remote_item("nas", 2)});

    ASSERT_EQ(run_once(), 0);

    // The whole map is compared, so a file that should have been left out fails the test just as a
    // missing one does.
    EXPECT_EQ(files_in(served / "backups" / ("docs_" + today)),
              (std::map<fs::path, std::string>{
                  {"a.txt", "alpha"}, {"keep.tmp", "kept"}, {fs::path("sub") / "b.txt", "beta"}}));
    const std::vector<taskstore::journal_record> journal = taskstore::read_journal(program.path());
    const auto made = std::find_if(journal.begin(), journal.end(), [](const auto& record) {
        return record.entry.event == taskstore::journal_event::job_succeeded;
    });
    ASSERT_NE(made, journal.end());
    // The count is the three files named above, and the text must stand at the very end of the
    // detail.
    EXPECT_TRUE(made->entry.detail.ends_with("; 3 files left out by the item's rules"))
        << made->entry.detail;
    // A check that compared the copy with the full source would miss the left-out files and
    // journal a failure.
    EXPECT_TRUE(std::none_of(journal.begin(), journal.end(), [](const auto& record) {
        return record.entry.event == taskstore::journal_event::job_failed;
    }));
}

TEST_F(remote_copy, a_thinned_remote_copy_is_journaled_thinned_with_its_rule) {
    fs::create_directories(served / "backups" / "docs_01.01.2020");
    fs::create_directories(served / "backups" / "docs_05.01.2020");
    write_file(program / "options.ini", "thin=rclone:nas:backups|1,0,0,0\n");
    // The keep count of 5 is above the three copies there will be, so rotation has no reason to
    // delete any and both deletions must come from thinning.
    taskstore::task_item item = remote_item("nas", 5);
    item.made1 = 2;
    save({item});
    ASSERT_TRUE(
        taskstore::write_ledger(program.path(), {{1, 1, "rclone:nas:backups/docs_01.01.2020"},
                                                 {1, 1, "rclone:nas:backups/docs_05.01.2020"}}));

    ASSERT_EQ(run_once(), 0);

    EXPECT_TRUE(eventually([&] {
        return on_remote() == std::vector<std::string>{"docs_" + today};
    })) << "left at the remote: "
        << testing::PrintToString(on_remote());
    std::vector<std::pair<std::string, std::string>> told;
    EXPECT_TRUE(eventually([&] {
        // Each poll reads the whole journal again, so what the last poll gathered has to go first
        // or the same lines would be counted twice.
        told.clear();
        for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
            // Plain deletions are gathered as well, so a thinned copy journaled under the wrong
            // event still ends the wait and is then caught by the loop at the end.
            if (record.entry.event == taskstore::journal_event::copy_thinned ||
                record.entry.event == taskstore::journal_event::copy_deleted) {
                told.emplace_back(record.entry.copy_path, record.entry.detail);
            }
        }
        return told.size() == 2;
    }));
    // Sorted, so the check does not depend on which of the two deletions was journaled first.
    std::sort(told.begin(), told.end());
    EXPECT_EQ(told, (std::vector<std::pair<std::string, std::string>>{
                        {"rclone:nas:backups/docs_01.01.2020",
                         "no longer kept by the days of thinning 1,0,0,0"},
                        {"rclone:nas:backups/docs_05.01.2020",
                         "no longer kept by the days of thinning 1,0,0,0"}}));
    for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
        EXPECT_NE(record.entry.event, taskstore::journal_event::copy_deleted)
            << record.entry.copy_path;
    }
}

TEST_F(remote_copy, an_old_copy_is_set_aside_before_its_purge_and_told_deleted_once_gone) {
    // rclone itself, but for its purges, which fail while `refused` is there: a purge that never
    // got to its end, as against a server that froze.
    const fs::path refused = disk / "purges-refused";
    const fs::path rclone = disk / "rclone";
    // The script fails only when its first argument is purge and the marker file exists;
    // everything else is handed to the real rclone with its arguments unchanged.
    write_file(rclone, "#!/bin/sh\nif [ \"$1\" = purge ] && [ -e '" + platform::path_text(refused) +
                           "' ]; then exit 1; fi\nexec /usr/bin/rclone \"$@\"\n");
    fs::permissions(rclone, fs::perms::owner_all);
    write_file(refused, "");
    // Makes the jobs use the script in place of the installed rclone.
    write_file(program / "options.ini", "rclone=" + platform::path_text(rclone) + "\n");
    fs::create_directories(served / "backups" / "docs_01.01.2020");
    write_file(served / "backups" / "docs_01.01.2020" / "old.txt", "old");
    taskstore::task_item item = remote_item("nas", 1);
    item.made1 = 1;
    save({item});
    ASSERT_TRUE(
        taskstore::write_ledger(program.path(), {{1, 1, "rclone:nas:backups/docs_01.01.2020"}}));
    // Reads the journal afresh at each call, so the same check serves before and after the
    // deletion is finished.
    const auto deletions_told = [&] {
        std::vector<std::string> told;
        for (const taskstore::journal_record& record : taskstore::read_journal(program.path())) {
            if (record.entry.event == taskstore::journal_event::copy_deleted) {
                told.push_back(record.entry.copy_path);
            }
        }
        return told;
    };
    const fs::path jobs = jobs::jobs_folder_of(program.path());
    // True when exactly one deletion description is left and no process holds it: the deletion has
    // ended without finishing, and its description stays for the next start.
    const auto deletion_let_go = [&] {
        const std::vector<fs::path> left = jobs::job_files(jobs, jobs::deletion_extension);
        return left.size() == 1 && !platform::description_is_held(left.front());
    };

    ASSERT_EQ(run_once(), 0);
    // Without this wait the checks below could run while the deletion is still trying, and prove
    // nothing.
    ASSERT_TRUE(eventually(deletion_let_go)) << "the deletion did not give up";
    EXPECT_EQ(deletions_told(), std::vector<std::string>{}) << "told before it was gone";
    std::vector<std::string> left = on_remote();
    ASSERT_EQ(left.size(), 2U) << testing::PrintToString(left);
    // The name set aside starts with a dot, so it sorts before the dated copy and is the first of
    // the two.
    EXPECT_TRUE(left[0].starts_with(jobs::deleting_prefix)) << "the old copy kept its own name";
    EXPECT_EQ(left[1], "docs_" + today);

    // The next start finishes it, and only then is it told, once.
    fs::remove(refused);
    // The second run on the same day makes today's copy again under the same name, so the remote
    // ends with one copy and not two.
    ASSERT_EQ(run_once(), 0);
    EXPECT_TRUE(eventually([&] { return jobs::job_files(jobs, jobs::deletion_extension).empty(); }))
        << "the stopped deletion was not finished";
    EXPECT_EQ(on_remote(), std::vector<std::string>{"docs_" + today});
    // The journal gives the name the copy had in the ledger, not the one it was set aside under.
    EXPECT_EQ(deletions_told(), std::vector<std::string>{"rclone:nas:backups/docs_01.01.2020"});
}

TEST_F(remote_copy, keep_all_keeps_every_copy_and_an_undated_copy_is_replaced_whole) {
    fs::create_directories(served / "backups" / "docs_01.01.2020");
    taskstore::task_item item = remote_item("nas", 1);
    // Overrides the keep count of 1, which would otherwise rotate the old copy out.
    item.keep_all1 = 1;
    item.made1 = 1;
    save({item});
    ASSERT_TRUE(
        taskstore::write_ledger(program.path(), {{1, 1, "rclone:nas:backups/docs_01.01.2020"}}));
    ASSERT_EQ(run_once(), 0);
    EXPECT_EQ(on_remote(), (std::vector<std::string>{"docs_01.01.2020", "docs_" + today}));
    // Copies kept for ever are counted, never recorded for rotation.
    EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, "rclone:nas:backups/docs_01.01.2020"}}));
    // The new copy is counted, 1 + 1 = 2, although the ledger above did not grow.
    EXPECT_EQ(loaded().item(1).made1, 2);

    // Without the date the old copy is replaced: a file gone from the source goes from the copy.
    item = remote_item("nas", 1);
    item.add_date1 = 0;
    save({item});
    // With the ledger emptied, the dated copies already at the remote belong to no record, so they
    // are not rotated and still stand in the last check.
    ASSERT_TRUE(taskstore::write_ledger(program.path(), {}));
    // The first undated run makes the copy and the one after the removal replaces it. A copy
    // merely written over the old one would still hold a.txt.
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
    // The item stays a folder item; switching the archiver on makes its copy one file, named like
    // the folder copy with the archive's extension added.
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
        // The server is stopped for the run only, and started again before the next case.
        bool server_stopped;
        bool rclone_missing;
        jobs::reason_kind told;
    };
    const failing cases[] = {
        {"a wrong password", "wrong", false, false, jobs::reason_kind::remote_login_refused},
        {"a password asked", "ask", false, false, jobs::reason_kind::remote_password_asked},
        {"the server stopped before the copy", "nas", true, false,
         jobs::reason_kind::remote_unreachable},
        {"rclone not found where options.ini says", "nas", false, true,
         jobs::reason_kind::rclone_missing},
    };
    // The cases share one fixture, so each pass lays out the remote, the task, the ledger and the
    // journal again.
    for (const failing& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(served / "backups");
        fs::create_directories(served / "backups" / "docs_01.01.2020");
        write_file(served / "backups" / "docs_01.01.2020" / "a.txt", "kept");
        // With a keep count of 1, a run that rotated in spite of its failure would delete the old
        // copy, and the checks on the remote and the ledger would show it.
        taskstore::task_item item = remote_item(c.remote, 1);
        item.made1 = 1;
        save({item});
        // The remote's name is part of the recorded path, so the record has to be built for each
        // case to belong to the item's destination.
        const std::string old_copy = "rclone:" + std::string(c.remote) + ":backups/docs_01.01.2020";
        ASSERT_TRUE(taskstore::write_ledger(program.path(), {{1, 1, old_copy}}));
        // The journal would otherwise still hold the failure of the case before, and exactly one
        // is expected below.
        fs::remove(program / "runs.log");
        if (c.server_stopped) {
            stop_serving();
        }
        if (c.rclone_missing) {
            write_file(program / "options.ini",
                       "rclone=" + platform::path_text(disk / "no-rclone" / "rclone") + "\n");
        }
        ASSERT_EQ(run_once(), 1) << "a failed copy is a failed run";
        // Removed so that the next case finds the installed rclone again.
        fs::remove(program / "options.ini");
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

// Monitor tries a copy again each minute while its remote stays unreachable (catch-up on), and
// says so on each try: the runner then leaves the same failure out of the journal, as its first
// try told it (the first try is journaled as any failure, above).
TEST_F(remote_copy, a_copy_tried_again_while_its_remote_is_unreachable_is_not_journaled_again) {
    stop_serving();
    // The job is built and run directly, without Monitor, because the flag that marks a repeated
    // try is set on the job itself.
    std::optional<jobs::copy_job> job = taskstore::build_copy_commands(
        remote_item("nas", 1), 1, jobs::archive_token, taskstore::system_clock().today(),
        platform::native_profile(), jobs::new_job_id());
    ASSERT_TRUE(job);
    job->unreachable_told = true;
    // The failure is still returned to the caller; only the journal stays silent.
    EXPECT_EQ(test::run_job(*job, program.path()).reason.kind,
              jobs::reason_kind::remote_unreachable);
    EXPECT_EQ(failures(), std::vector<jobs::reason_kind>{});
}

TEST_F(remote_copy, a_server_stopped_during_the_copy_ends_it_told_and_costs_no_good_copy) {
    taskstore::task_item item = remote_item("nas", 1);
    // Without a date the new copy replaces the only one under the name "docs", so a failure at the
    // wrong moment could cost the good copy.
    item.add_date1 = 0;
    save({item});
    ASSERT_EQ(run_once(), 0);
    const fs::path copy = served / "backups" / "docs";
    // Taken before the source grows, so the copy can be compared afterwards with what it held
    // before the failed run.
    const std::map<fs::path, std::string> kept = files_in(copy);
    const taskstore::copy_ledger recorded = ledger();
    // Enough files that the copy is still under way when the server goes.
    for (int d = 0; d < 20; ++d) {
        fs::create_directories(disk / "docs" / "many" / std::to_string(d));
        for (int f = 0; f < 100; ++f) {
            // Makes 20 folders of 100 files, 2000 in all. Each content is different: folder 3,
            // file 7 holds "file 307", so files swapped in the final comparison would show.
            write_file(disk / "docs" / "many" / std::to_string(d) / (std::to_string(f) + ".txt"),
                       "file " + std::to_string(d * 100 + f));
        }
    }
    // Drops the first run's lines, so that the failure checks see the interrupted run alone.
    fs::remove(program / "runs.log");

    // rclone alone would go on trying file after file for an hour; the job ends a minute on.
    std::future<std::optional<int>> ended = std::async(
        std::launch::async, [&] { return test::run_program(monitor(), {}, program.path(), 240); });
    // The run goes on in another thread, which leaves this one free to stop the server. Twenty
    // staged files prove that the copy has begun, while nearly all of the 2000 are still to come.
    ASSERT_TRUE(eventually([&] { return staged_files() >= 20; })) << "the copy never began";
    stop_serving();
    // Waits for the run to end. Its limit of 240 seconds leaves room for the minute the job waits
    // before giving up.
    EXPECT_EQ(ended.get(), 1) << "a failed copy is a failed run, ended in time";
    EXPECT_EQ(failures(), std::vector<jobs::reason_kind>{jobs::reason_kind::remote_unreachable})
        << file_text(program / "runs.log");
    EXPECT_NE(file_text(program / "runs.log").find("stopped answering for a minute"),
              std::string::npos)
        << "given up, not ended by rclone itself";
    // The staging may stay behind, but no final name was taken or set aside.
    std::vector<std::string> finals = on_remote();
    // Only staging names are dropped, so a good copy left under a set-aside name would still fail
    // the check below.
    std::erase_if(finals,
                  [](const std::string& name) { return name.starts_with(jobs::staging_prefix); });
    EXPECT_EQ(finals, std::vector<std::string>{"docs"});
    EXPECT_EQ(files_in(copy), kept);
    EXPECT_EQ(ledger(), recorded);

    // With the server back the next run makes the copy whole and clears the dead staging.
    serve(served.path());
    ASSERT_EQ(run_once(), 0) << file_text(program / "runs.log");
    EXPECT_EQ(on_remote(), std::vector<std::string>{"docs"});
    // Compared with the source as it is now, so the 2000 new files must all have arrived as well.
    EXPECT_EQ(files_in(copy), files_in(disk / "docs"));
}

TEST_F(remote_copy, over_webdav_a_copy_is_made_whole_and_replaced_whole) {
    // The SFTP server is stopped first because the fixture keeps track of one server only.
    stop_serving();
    serve(served.path(), "webdav");
    taskstore::task_item item = remote_item("dav", 1);
    // Both runs then write to the same name, and the second has to replace the first copy over
    // this protocol too.
    item.add_date1 = 0;
    save({item});
    ASSERT_EQ(run_once(), 0);
    EXPECT_EQ(file_text(served / "backups" / "docs" / "sub" / "b.txt"), "beta");
    fs::remove(disk / "docs" / "a.txt");
    ASSERT_EQ(run_once(), 0);
    EXPECT_EQ(on_remote(), std::vector<std::string>{"docs"});
    // a.txt was removed from the source between the runs, so only the folder may be left.
    EXPECT_EQ(names_in(served / "backups" / "docs"), std::vector<std::string>{"sub"});
    // Two runs, but one name, so the ledger holds one record.
    EXPECT_EQ(ledger(), (taskstore::copy_ledger{{1, 1, "rclone:dav:backups/docs"}}));
}

TEST_F(remote_copy, a_full_remote_is_told_with_nothing_left_there) {
    // Mounting needs root, so elsewhere the test is skipped and not failed.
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
    // 512 KiB against a file system of 64 KiB: the copy cannot fit, whatever else the remote
    // holds.
    write_file(disk / "docs" / "big" / "large.bin", std::string(512 * 1024, 'x'));
    save({remote_item("nas", 1)});
    ASSERT_EQ(run_once(), 1);
    // The server has to go before the unmount below, which fails while a process still has files
    // open there. The names are read in between, as they vanish with the mount.
    stop_serving();
    const std::vector<std::string> left = names_in(small / "backups");
    ::umount(small.path().c_str());
    EXPECT_EQ(failures(), std::vector<jobs::reason_kind>{jobs::reason_kind::remote_no_room})
        << file_text(program / "runs.log");
    EXPECT_EQ(left, std::vector<std::string>{});
    EXPECT_EQ(ledger(), taskstore::copy_ledger{});
}

TEST_F(remote_copy,
       a_dead_jobs_staging_or_set_aside_copy_at_the_remote_is_cleared_by_the_next_copy) {
    // A staging name as a job of another time would have left it: the prefix, a number of 20
    // digits and 8 hexadecimal digits. No job with this name is running, so the folder counts as
    // dead.
    const std::string dead = ".telmaris-unfinished-00000000000000000001-0000abcd";
    fs::create_directories(served / "backups" / dead);
    write_file(served / "backups" / dead / "half.txt", "half");
    // An old copy set aside whose deletion is gone with its description.
    const std::string aside = ".telmaris-deleting-00000000000000000002-0000abcd";
    fs::create_directories(served / "backups" / aside / "sub");
    write_file(served / "backups" / aside / "sub" / "old.txt", "old");
    // With a keep count of 3 and no copies recorded there is nothing to rotate, so whatever
    // disappears was cleared as a leftover.
    save({remote_item("nas", 3)});
    ASSERT_EQ(run_once(), 0);
    EXPECT_EQ(on_remote(), std::vector<std::string>{"docs_" + today});
}

TEST_F(remote_copy, a_copy_a_killed_job_had_moved_aside_is_put_back_or_cleared) {
    // Stands for the folder a job moves the old copy into while the new one takes its name. The
    // old copy lies inside it under its own name, which is how a later run can tell whose it is.
    const std::string aside = ".telmaris-replaced-00000000000000000001-0000abcd";
    const struct {
        const char* what;
        const char* held; ///< the name inside the folder moved aside
        bool name_taken;  ///< the new copy had its name before the job was killed
        bool archive;     ///< an archive whose archiver cannot start: the run fails
        // What the remote must hold afterwards, in name order. The copy's own name comes last, and
        // the content check relies on that.
        std::vector<std::string> left;
        const char* content; ///< of the copy under its name afterwards
    } cases[] = {
        {"the name free", "docs", false, false, {"docs"}, "alpha"},
        {"the name taken", "docs", true, false, {"docs"}, "alpha"},
        {"the name free and this run failing", "docs.7z", false, true, {"docs.7z"}, "old"},
        {"another item's copy", "other", false, false, {aside, "docs"}, "alpha"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Served afresh: rclone serve keeps a cache of the folders it has listed.
        stop_serving();
        fs::remove_all(served / "backups");
        serve(served.path());
        const fs::path held = served / "backups" / aside / c.held;
        // An archive is a single file, so only the folder around it is made; a folder copy is
        // itself a folder holding a.txt.
        fs::create_directories(c.archive ? held.parent_path() : held);
        write_file(c.archive ? held : held / "a.txt", "old");
        if (c.name_taken) {
            fs::create_directories(served / "backups" / "docs");
            write_file(served / "backups" / "docs" / "a.txt", "newer");
        }
        taskstore::task_item item = remote_item("nas", 1);
        item.add_date1 = 0;
        if (c.archive) {
            item.arc_on1 = 1;
            item.arc_cmd1 = "no-such-archiver a";
        }
        save({item});
        // The archive case has to fail, as it is about what happens to the old copy when no new
        // one is made.
        ASSERT_EQ(run_once(), c.archive ? 1 : 0) << file_text(program / "runs.log");
        EXPECT_EQ(on_remote(), c.left);
        // The last name is the copy's, since the folder moved aside starts with a dot and sorts
        // before it.
        const fs::path copy = served / "backups" / c.left.back();
        EXPECT_EQ(file_text(c.archive ? copy : copy / "a.txt"), c.content);
    }
}

} // namespace
} // namespace telmaris
