// Stands in for rclone: appends its arguments, one line per run and a tab between two, to the
// file STAND_IN_RCLONE_LOG names, lists two remotes for listremotes, and succeeds. A copy to the
// remote `down` is a copy whose remote stopped answering: it tells so twice a second, as rclone
// does, for five minutes before it fails; so does a fetch from it. With STAND_IN_RCLONE_RELEASE
// set, listremotes answers only once the file it names is there, as an rclone slow to read its
// configuration; it makes that name with ".waiting" after it as it starts to wait.
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>
#include <thread>

int main(int argc, char** argv) {
    if (const char* log = std::getenv("STAND_IN_RCLONE_LOG")) {
        std::ofstream out(log, std::ios::app | std::ios::binary);
        for (int k = 1; k < argc; ++k) {
            out << (k > 1 ? "\t" : "") << argv[k];
        }
        out << '\n';
    }
    if (argc > 1 && std::strcmp(argv[1], "listremotes") == 0) {
        if (const char* release = std::getenv("STAND_IN_RCLONE_RELEASE")) {
            std::ofstream(std::string(release) + ".waiting").put('\n');
            while (!std::filesystem::exists(release)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        std::cout << "nas:\nmy cloud:\n";
    }
    // A copy to `down` or a fetch from it: its remote unreachable until it is stopped.
    const bool to_down = argc > 1 && std::strcmp(argv[1], "copy") == 0 &&
                         std::string_view(argv[argc - 1]).starts_with("down:");
    const bool from_down =
        argc > 2 && (std::strcmp(argv[1], "copyto") == 0 || std::strcmp(argv[1], "copy") == 0) &&
        std::string_view(argv[argc - 2]).starts_with("down:");
    if (to_down || from_down) {
        for (int k = 0; k < 600; ++k) {
            std::cerr << "2026/12/24 16:27:44 ERROR : f" << k
                      << ".txt: Failed to copy: couldn't connect SSH: dial tcp 127.0.0.1:22: "
                         "connect: connection refused\n"
                      << std::flush;
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
        return 1;
    }
    return 0;
}
