// Stands in for an archiver that takes its time: slow_archiver LOG ARCHIVE SOURCE waits a tenth
// to three tenths of a second, writes ARCHIVE, then appends "made" to LOG once it is whole.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

int main(int argc, char** argv) {
    if (argc != 4) {
        return 2;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100 * (1 + std::random_device()() % 3)));
    std::ofstream archive(std::filesystem::path(argv[2]), std::ios::binary);
    archive << 'x';
    archive.close();
    if (!archive) {
        return 1;
    }
    std::ofstream log(std::filesystem::path(argv[1]), std::ios::binary | std::ios::app);
    log << "made\n";
    log.close();
    return log ? 0 : 1;
}
