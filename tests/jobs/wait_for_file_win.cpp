// A command that takes its time: waits until the file named by its first argument exists, then
// exits 0; exits 1 when it has not come within 30 seconds. A switch after the name is passed over.
#include <windows.h>

int main() {
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words == nullptr || count < 2) {
        return 2;
    }
    for (int waited = 0; waited < 3000; ++waited) {
        if (::GetFileAttributesW(words[1]) != INVALID_FILE_ATTRIBUTES) {
            return 0;
        }
        ::Sleep(10);
    }
    return 1;
}
