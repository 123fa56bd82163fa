// Windows platform code: the system's text for a WinInet error.
#include "wininet_error_text.h"

#include <wininet.h>

#include <memory>

namespace arvendel::transfer {

namespace {

struct LocalFreer {
    void operator()(char* text) const { LocalFree(text); }
};

// Text made up only of these characters becomes empty, which the caller checks for.
std::string TrimLineEnd(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

}  // namespace

std::string WinInetErrorText(DWORD error) {
    if (error == ERROR_INTERNET_EXTENDED_ERROR) {
        DWORD code = 0;
        DWORD length = 0;
        // The call without a buffer only asks for the length; when there is no server text, the
        // message table below is tried.
        InternetGetLastResponseInfoA(&code, nullptr, &length);
        std::string text(length + 1, '\0');
        if (length > 0 && InternetGetLastResponseInfoA(&code, text.data(), &length)) {
            text.resize(length);
            return TrimLineEnd(std::move(text));
        }
    }
    char* buffer = nullptr;
    // With ALLOCATE_BUFFER the function stores the address of its own buffer in `buffer`, hence
    // the cast. IGNORE_INSERTS leaves placeholders such as %1 as they are, since no arguments are
    // passed.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_FROM_SYSTEM |
            FORMAT_MESSAGE_IGNORE_INSERTS,
        GetModuleHandleA("wininet.dll"), error, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    // Owned before the string is built, so the buffer is released even if that throws.
    const std::unique_ptr<char, LocalFreer> owned(buffer);
    if (length > 0 && buffer != nullptr) {
        std::string text = TrimLineEnd(std::string(buffer, length));
        if (!text.empty()) {
            return text;
        }
    }
    // Reached when no text was found, for example "Internet error 12002".
    return "Internet error " + std::to_string(error);
}

}  // namespace arvendel::transfer
