// Stands in for rclone: appends its arguments, one line per run and a tab between two, to the
// file STAND_IN_RCLONE_LOG names, lists two remotes for listremotes, and succeeds.
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
    if (const char* log = std::getenv("STAND_IN_RCLONE_LOG")) {
        std::ofstream out(log, std::ios::app | std::ios::binary);
        for (int k = 1; k < argc; ++k) {
            out << (k > 1 ? "\t" : "") << argv[k];
        }
        out << '\n';
    }
    if (argc > 1 && std::strcmp(argv[1], "listremotes") == 0) {
        std::cout << "nas:\nmy cloud:\n";
    }
    return 0;
}
