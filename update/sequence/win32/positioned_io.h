// Windows platform code: whole reads and writes at a file position.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "package_error.h"
#include "win32_error.h"

namespace arvendel::sequence {

// One call moves at most this much, well inside a DWORD.
inline constexpr std::size_t kLargestTransfer = std::size_t{1} << 30;

inline OVERLAPPED FilePosition(std::uint64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

// Fills `size` bytes from `offset`. PackageError naming `path`, with
// `endedEarly` as the reason when the file ends before.
inline void ReadFully(HANDLE handle, std::uint64_t offset, void* buffer, std::size_t size,
                      const std::string& path, const char* endedEarly) {
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        OVERLAPPED position = FilePosition(offset);
        DWORD count = 0;
        const DWORD wanted = static_cast<DWORD>(std::min(size, kLargestTransfer));
        if (!ReadFile(handle, out, wanted, &count, &position)) {
            const DWORD error = GetLastError();
            throw PackageError(
                "cannot read " + path + ": " +
                (error == ERROR_HANDLE_EOF ? std::string(endedEarly) : SystemErrorText(error)));
        }
        if (count == 0) {
            throw PackageError("cannot read " + path + ": " + endedEarly);
        }
        out += count;
        offset += count;
        size -= count;
    }
}

inline void WriteFully(HANDLE handle, std::uint64_t offset, const void* data, std::size_t size,
                       const std::string& path) {
    const auto* in = static_cast<const char*>(data);
    while (size > 0) {
        OVERLAPPED position = FilePosition(offset);
        DWORD count = 0;
        const DWORD wanted = static_cast<DWORD>(std::min(size, kLargestTransfer));
        if (!WriteFile(handle, in, wanted, &count, &position) || count == 0) {
            throw PackageError("cannot write " + path + ": " + SystemErrorText(GetLastError()));
        }
        in += count;
        offset += count;
        size -= count;
    }
}

}  // namespace arvendel::sequence
