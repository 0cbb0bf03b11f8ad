// Stands in for an archiver on Windows: writes the arguments it was given, as the C runtime splits
// its command line, into the file named by its last-but-one argument, the archive's place. Each
// argument is written in UTF-8 and ended by a NUL.
#include <cwchar>
#include <filesystem>
#include <fstream>
#include <string>
#include <windows.h>

int main() {
    int count = 0;
    wchar_t** words = ::CommandLineToArgvW(::GetCommandLineW(), &count);
    if (words == nullptr || count < 3) {
        return 2;
    }
    std::string written;
    for (int k = 1; k < count; ++k) {
        const int length = static_cast<int>(std::wcslen(words[k]));
        const int size =
            ::WideCharToMultiByte(CP_UTF8, 0, words[k], length, nullptr, 0, nullptr, nullptr);
        std::string word(static_cast<std::size_t>(size), '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, words[k], length, word.data(), size, nullptr, nullptr);
        written += word;
        written += '\0';
    }
    std::ofstream archive(std::filesystem::path(words[count - 2]), std::ios::binary);
    archive << written;
    return archive.good() ? 0 : 1;
}
