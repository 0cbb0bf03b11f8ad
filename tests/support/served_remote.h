#pragma once

#include "tests/support/eventually.h"
#include "tests/support/files.h"
#include "tests/support/loopback.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_folder.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace telmaris::test {

/// A folder served by `rclone serve sftp` on the loopback as the remote "nas", with an rclone
/// configuration of its own that RCLONE_CONFIG names while the object lives. Needs rclone on
/// PATH (on_path("rclone")).
class served_remote {
public:
    served_remote() {
        port_ = free_port();
        write_file(config_ / "rclone.conf",
                   "[nas]\ntype = sftp\nhost = 127.0.0.1\nport = " + std::to_string(port_) +
                       "\nuser = backup\npass = " + output_of("rclone obscure " + password) + "\n");
        ::setenv("RCLONE_CONFIG", (config_ / "rclone.conf").c_str(), 1);
        start();
    }
    ~served_remote() {
        stop();
        ::unsetenv("RCLONE_CONFIG");
    }
    served_remote(const served_remote&) = delete;
    served_remote& operator=(const served_remote&) = delete;

    /// The served folder: "nas:x" is folder() / "x".
    const std::filesystem::path& folder() const { return served_.path(); }

    /// Serves again after stop(); true once it answers.
    bool start() {
        server_ = start_program("/usr/bin/rclone",
                                {"serve", "sftp", "--addr", "127.0.0.1:" + std::to_string(port_),
                                 "--user", "backup", "--pass", password, served_.path()},
                                config_.path());
        return server_ && eventually([&] { return answers(port_); });
    }

    /// The server gone, as a machine switched off.
    void stop() {
        if (server_) {
            kill_program(*server_);
            server_.reset();
        }
    }

private:
    static inline const std::string password = "s3cret-word";

    temp_folder served_;
    temp_folder config_;
    int port_ = 0;
    std::optional<process> server_;
};

} // namespace telmaris::test
