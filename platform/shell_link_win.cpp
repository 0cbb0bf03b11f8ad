/*
 * Makes and reads shortcuts through the shell's COM object, asks the shell for its known folders,
 * and compares paths. Each shortcut call opens COM for its thread, creates the object with both of
 * its interfaces, and then either fills and saves it or loads it. Small owner classes release the
 * interfaces and COM on each way out, so the early returns need no clean-up of their own.
 */
#include "platform/shell_link_win.h"

#include <objbase.h>
#include <objidl.h>
#include <shobjidl.h>
#include <system_error>

namespace telmaris::platform {
namespace {

// COM for this thread while a shortcut is made or read; a thread already in another apartment
// (as Qt's may be) still creates the shell's objects.
class com_apartment {
public:
    com_apartment()
        : result_(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE)) {}
    com_apartment(const com_apartment&) = delete;
    com_apartment& operator=(const com_apartment&) = delete;
    // Only a successful CoInitializeEx, S_FALSE included, has to be balanced. RPC_E_CHANGED_MODE
    // added no count, and uninitializing then would take COM away from whoever set it up.
    ~com_apartment() {
        if (SUCCEEDED(result_)) {
            ::CoUninitialize();
        }
    }
    bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

private:
    HRESULT result_;
};

// Sole owner of one interface reference, released at the end of the scope; copying is barred
// because two owners would release it twice.
template <typename Interface> class com_pointer {
public:
    com_pointer() = default;
    com_pointer(const com_pointer&) = delete;
    com_pointer& operator=(const com_pointer&) = delete;
    ~com_pointer() {
        if (pointer_ != nullptr) {
            pointer_->Release();
        }
    }
    Interface* operator->() const { return pointer_; }
    // For a pointer that is still empty: the callee overwrites the stored value, and an earlier
    // one would not be released.
    void** out() { return reinterpret_cast<void**>(&pointer_); }

private:
    Interface* pointer_ = nullptr;
};

// A new shortcut object and its file, ready to be filled and saved or loaded.
bool make_link(com_pointer<IShellLinkW>& link, com_pointer<IPersistFile>& file) {
    return SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER,
                                        IID_IShellLinkW, link.out())) &&
           SUCCEEDED(link->QueryInterface(IID_IPersistFile, file.out()));
}

} // namespace

bool write_shell_link(const std::filesystem::path& link, const shell_link& what) {
    // Declared before the pointers so that it is destroyed after them: the interfaces must be
    // released while COM is still open.
    const com_apartment apartment;
    com_pointer<IShellLinkW> shortcut;
    com_pointer<IPersistFile> file;
    if (!apartment.usable() || !make_link(shortcut, file) ||
        FAILED(shortcut->SetPath(what.target.c_str())) ||
        FAILED(shortcut->SetWorkingDirectory(what.working_folder.c_str())) ||
        FAILED(shortcut->SetDescription(what.description.c_str()))) {
        return false;
    }
    // In the same folder as the shortcut, so the move is a rename within one volume, and a failed
    // save leaves an existing shortcut untouched.
    const std::wstring temporary = link.native() + L".new";
    if (FAILED(file->Save(temporary.c_str(), TRUE)) ||
        ::MoveFileExW(temporary.c_str(), link.c_str(),
                      MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
        ::DeleteFileW(temporary.c_str());
        return false;
    }
    return true;
}

std::optional<std::filesystem::path> shell_link_target(const std::filesystem::path& link) {
    const com_apartment apartment;
    com_pointer<IShellLinkW> shortcut;
    com_pointer<IPersistFile> file;
    if (!apartment.usable() || !make_link(shortcut, file) ||
        FAILED(file->Load(link.c_str(), STGM_READ))) {
        return std::nullopt;
    }
    // The item list keeps every character of the name; Wine's GetPath gives back only those of
    // the ANSI code page. GetPath is left for a shortcut that has no item list.
    std::wstring target(32768, L'\0');
    PIDLIST_ABSOLUTE items = nullptr;
    // GetIDList can succeed with no list, so the pointer is checked as well as the result.
    const bool from_items =
        SUCCEEDED(shortcut->GetIDList(&items)) && items != nullptr &&
        ::SHGetPathFromIDListEx(items, target.data(), static_cast<DWORD>(target.size()),
                                GPFIDL_DEFAULT) != FALSE;
    ::CoTaskMemFree(items);
    // Compared with S_OK and not tested with SUCCEEDED, because S_FALSE is a success code too and
    // means that there is no path.
    if (!from_items && shortcut->GetPath(target.data(), static_cast<int>(target.size()), nullptr,
                                         SLGP_RAWPATH) != S_OK) {
        return std::nullopt;
    }
    // Cuts the buffer at the first null: `C:\a.exe` leaves 8 of the 32768 characters.
    target.resize(target.find(L'\0'));
    return std::filesystem::path(target);
}

// The shell's string is copied into the result before it is freed, and it is freed after a failure
// too, as the API asks; freeing null does nothing.
std::filesystem::path known_folder(const KNOWNFOLDERID& id) {
    PWSTR path = nullptr;
    std::filesystem::path folder;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path))) {
        folder = path;
    }
    ::CoTaskMemFree(path);
    return folder;
}

// The spelling is compared first, which also works for files that do not exist. Only when it
// differs is the disk asked, which finds one file under two names; an error there counts as not
// the same.
bool same_file_path(const std::filesystem::path& one, const std::filesystem::path& other) {
    std::error_code error;
    return ::CompareStringOrdinal(one.lexically_normal().c_str(), -1,
                                  other.lexically_normal().c_str(), -1, TRUE) == CSTR_EQUAL ||
           std::filesystem::equivalent(one, other, error);
}

} // namespace telmaris::platform
