// Windows platform code: the system's text for an error code.
#pragma once

#include <windows.h>

#include <string>

namespace arvendel::sequence {

inline std::string SystemErrorText(DWORD code) {
    char* text = nullptr;
    // The system allocates the buffer and stores its address in `text`, hence the cast of a
    // pointer to a pointer and the LocalFree below. Inserts such as %1 stay as they are, since no
    // arguments are passed for them.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    // A code without a system text still gives something to report: 99999 becomes "error 99999".
    std::string result =
        length > 0 && text != nullptr ? std::string(text, length) : "error " + std::to_string(code);
    LocalFree(text);
    // System messages end in a full stop and a line break, which would spoil a longer message:
    // "Access is denied.\r\n" becomes "Access is denied".
    while (!result.empty() && (result.back() == '\r' || result.back() == '\n' ||
                               result.back() == ' ' || result.back() == '.')) {
        result.pop_back();
    }
    return result;
}

// An owned file handle.
class UniqueHandle {
  public:
    UniqueHandle() = default;
    explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
    ~UniqueHandle() { Reset(); }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    HANDLE Get() const { return handle_; }
    // Both values mean "no handle": CreateFile reports failure with INVALID_HANDLE_VALUE, other
    // calls leave a null handle.
    bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
    // The caller takes over closing the handle; the destructor then finds nothing to close.
    HANDLE Release() {
        HANDLE handle = handle_;
        handle_ = INVALID_HANDLE_VALUE;
        return handle;
    }
    // May be called repeatedly: the handle is forgotten once closed, so the destructor does not
    // close it again.
    void Reset() {
        if (Valid()) {
            CloseHandle(handle_);
        }
        handle_ = INVALID_HANDLE_VALUE;
    }

  private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

}  // namespace arvendel::sequence
