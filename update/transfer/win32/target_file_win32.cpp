// Windows platform code: the target file over Win32 file handles.
#include <windows.h>

#include <limits>

#include "target_file.h"

namespace arvendel::transfer::platform_file {

namespace {
HANDLE ToWin32(Handle handle) {
    return reinterpret_cast<HANDLE>(handle);
}
}  // namespace

// Truncation happens at the open itself, so an existing file loses its contents even if nothing is
// written afterwards.
Handle OpenForWriting(const std::string& path) {
    // Created or truncated, for writing, shared with nobody while it is open.
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return kNoHandle;
    }
    return reinterpret_cast<Handle>(file);
}

// Keeps the first `offset` bytes of an existing file and drops the rest: a 1000-byte file
// continued at 600 is cut to 600 bytes, and the next write lands there. A missing file is not
// created; the open fails.
Handle OpenForContinuing(const std::string& path, std::uint64_t offset) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return kNoHandle;
    }
    LARGE_INTEGER size{};
    LARGE_INTEGER position{};
    position.QuadPart = static_cast<LONGLONG>(offset);
    // The range test comes first because a larger offset turns negative in the cast above. The
    // size must be compared before the pointer moves: Windows allows a position past the end, and
    // SetEndOfFile would then lengthen the file instead of cutting it.
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<LONGLONG>::max()) ||
        GetFileType(file) != FILE_TYPE_DISK || !GetFileSizeEx(file, &size) ||
        size.QuadPart < position.QuadPart ||
        !SetFilePointerEx(file, position, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
        CloseHandle(file);
        return kNoHandle;
    }
    return reinterpret_cast<Handle>(file);
}

bool WriteAll(Handle handle, const char* data, std::size_t size) {
    while (size > 0) {
        // WriteFile takes a 32-bit count, so a larger buffer goes out in several rounds.
        const DWORD chunk = size > std::numeric_limits<DWORD>::max()
                                ? std::numeric_limits<DWORD>::max()
                                : static_cast<DWORD>(size);
        DWORD written = 0;
        // A successful call that wrote nothing counts as failure, otherwise the loop would never
        // end.
        if (!WriteFile(ToWin32(handle), data, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

bool Close(Handle handle) {
    return CloseHandle(ToWin32(handle)) != 0;
}

bool Remove(const std::string& path) {
    return DeleteFileA(path.c_str()) != 0;
}

}  // namespace arvendel::transfer::platform_file
