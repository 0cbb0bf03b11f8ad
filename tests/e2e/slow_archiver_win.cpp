// Stands in for an archiver that takes its time: slow_archiver LOG ARCHIVE SOURCE waits a tenth
// to three tenths of a second, writes ARCHIVE, then appends "made" to LOG once it is whole.
#include <cstdio>
#include <windows.h>

int main() {
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words == nullptr || count != 4) {
        return 2;
    }
    ::Sleep(100 * (1 + ::GetCurrentProcessId() % 3));
    std::FILE* archive = ::_wfopen(words[2], L"wb");
    if (archive == nullptr || std::fputs("x", archive) < 0 || std::fclose(archive) != 0) {
        return 1;
    }
    std::FILE* log = ::_wfopen(words[1], L"ab");
    return log != nullptr && std::fputs("made\n", log) >= 0 && std::fclose(log) == 0 ? 0 : 1;
}
