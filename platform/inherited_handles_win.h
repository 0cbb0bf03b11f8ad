#pragma once

#include <string>
#include <windows.h>

namespace telmaris::platform {

/// The attribute list of a process start that lets it inherit these handles and no other of ours,
/// each named once.
class inherited_handles {
public:
    template <std::size_t count>
    explicit inherited_handles(HANDLE (&handles)[count], std::size_t used = count) {
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
        if (::InitializeProcThreadAttributeList(list, 1, 0, &size) == 0) {
            return;
        }
        list_ = list;
        listed_ = ::UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles,
                                              used * sizeof(HANDLE), nullptr, nullptr) != 0;
    }
    inherited_handles(const inherited_handles&) = delete;
    inherited_handles& operator=(const inherited_handles&) = delete;
    ~inherited_handles() {
        if (list_ != nullptr) {
            ::DeleteProcThreadAttributeList(list_);
        }
    }
    /// Null when the list could not be made.
    LPPROC_THREAD_ATTRIBUTE_LIST get() const { return listed_ ? list_ : nullptr; }

private:
    std::string storage_;
    LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
    bool listed_ = false;
};

} // namespace telmaris::platform
