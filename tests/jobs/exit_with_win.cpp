// A command that fails as told: writes each LINE to its error output, then exits with STATUS.
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        return 2;
    }
    for (int k = 2; k < argc; ++k) {
        std::fprintf(stderr, "%s\n", argv[k]);
    }
    return std::atoi(argv[1]);
}
