// What Explorer and Task Manager read from our executables' resources: the icon, the name and
// version, and the manifest.
#include "platform/file_ops.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <windows.h>

// After windows.h, whose definitions they need.
#include <shellapi.h>
#include <winver.h>

namespace {

std::wstring native(const char* program) {
    return telmaris::platform::to_path(program).wstring();
}

// One string of the version information's Russian block; empty when there is none.
std::wstring version_string(const std::wstring& path, const wchar_t* name) {
    DWORD ignored = 0;
    // A size of zero means the version information could not be found or read, and the caller gets
    // an empty string that matches none of the expected ones.
    const DWORD size = ::GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) {
        return {};
    }
    std::vector<char> block(size);
    if (!::GetFileVersionInfoW(path.c_str(), 0, size, block.data())) {
        return {};
    }
    // The key names the block by language and code page in hexadecimal: 0419 is Russian and 04B0
    // is Unicode.
    const std::wstring key = std::wstring(L"\\StringFileInfo\\041904B0\\") + name;
    // VerQueryValueW points this into `block` and allocates nothing, so the text must be copied
    // out before `block` goes.
    wchar_t* value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) ||
        length == 0) {
        return {};
    }
    // The length counts the closing null: "1.2" is reported as 4 and 3 characters are kept. The
    // zero check above keeps the subtraction from wrapping round.
    return std::wstring(value, length - 1);
}

TEST(program_resources_win, both_windows_carry_our_icon) {
    for (const char* program : {CONFIG_BINARY, MONITOR_BINARY}) {
        // Asked for index -1, the shell counts the icons a file holds.
        EXPECT_EQ(::ExtractIconExW(native(program).c_str(), -1, nullptr, nullptr, 0), 1U)
            << program;
    }
}

TEST(program_resources_win, each_executable_names_itself_and_has_a_manifest) {
    // The file name is compared as name plus ".exe", so job_runner has to carry job_runner.exe as
    // its original name.
    const struct {
        const char* program;
        const wchar_t* name;
        const wchar_t* description;
    } programs[] = {
        {CONFIG_BINARY, L"Config", L"Telmaris — конфигуратор заданий"},
        {MONITOR_BINARY, L"Monitor", L"Telmaris — монитор копирования"},
        {JOB_RUNNER_BINARY, L"job_runner", L"Telmaris — исполнитель копий"},
    };
    for (const auto& p : programs) {
        const std::wstring path = native(p.program);
        EXPECT_EQ(version_string(path, L"ProductName"), L"Telmaris") << p.program;
        EXPECT_EQ(version_string(path, L"FileDescription"), p.description) << p.program;
        EXPECT_EQ(version_string(path, L"OriginalFilename"), std::wstring(p.name) + L".exe")
            << p.program;
        EXPECT_EQ(version_string(path, L"ProductVersion"), L"1.2") << p.program;

        // Loaded as a data file, the program is mapped for its resources alone and none of its
        // code runs.
        const HMODULE image = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(image, nullptr) << p.program;
        HRSRC manifest = ::FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
        ASSERT_NE(manifest, nullptr) << p.program;
        const DWORD size = ::SizeofResource(image, manifest);
        // The pointer leads into the loaded image and the text has no closing null, so it is
        // copied by its size, and before the image is freed.
        const char* text =
            static_cast<const char*>(::LockResource(::LoadResource(image, manifest)));
        const std::string xml(text, size);
        // With asInvoker the program starts with the rights of whoever starts it, with no
        // elevation prompt.
        EXPECT_NE(xml.find("level=\"asInvoker\""), std::string::npos) << p.program;
        EXPECT_NE(xml.find("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"), std::string::npos)
            << p.program;
        ::FreeLibrary(image);
    }
}

} // namespace
