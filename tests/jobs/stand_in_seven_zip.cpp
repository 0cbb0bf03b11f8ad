// Stands in for 7-Zip where it is not installed: `t` passes every archive, and `l` prints the
// listing kept beside the archive in `<archive>.listing`, as `7z l -slt` would print it. With
// STAND_IN_SEVEN_ZIP_RELEASE set, `l` answers only once the file it names is there; it makes that
// name with ".waiting" after it as it starts to wait.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>

int main(int argc, char** argv) {
    if (argc < 3) {
        return 2;
    }
    const std::string command = argv[1];
    const std::string archive = argv[argc - 1];
    if (command == "t") {
        return 0;
    }
    if (const char* release = std::getenv("STAND_IN_SEVEN_ZIP_RELEASE");
        command == "l" && release) {
        std::ofstream(std::string(release) + ".waiting").put('\n');
        while (!std::filesystem::exists(release)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    std::ifstream listing(archive + ".listing", std::ios::binary);
    if (command != "l" || !listing) {
        return 2;
    }
    std::cout << listing.rdbuf();
    return 0;
}
