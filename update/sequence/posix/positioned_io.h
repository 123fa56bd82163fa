// Linux platform code: whole reads and writes at a file position, and the
// text of the last error.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "package_error.h"

namespace arvendel::sequence {

inline std::string ErrorText() {
    return std::strerror(errno);
}

// Fills `size` bytes from `offset`. PackageError naming `path`, with
// `endedEarly` as the reason when the file ends before.
inline void ReadFully(int fd, std::uint64_t offset, void* buffer, std::size_t size,
                      const std::string& path, const char* endedEarly) {
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t count = ::pread(fd, out, size, static_cast<off_t>(offset));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            throw PackageError("cannot read " + path + ": " +
                               (count < 0 ? ErrorText() : std::string(endedEarly)));
        }
        out += count;
        offset += static_cast<std::uint64_t>(count);
        size -= static_cast<std::size_t>(count);
    }
}

inline void WriteFully(int fd, std::uint64_t offset, const void* data, std::size_t size,
                       const std::string& path) {
    const auto* in = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t count = ::pwrite(fd, in, size, static_cast<off_t>(offset));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            throw PackageError("cannot write " + path + ": " + ErrorText());
        }
        in += count;
        offset += static_cast<std::uint64_t>(count);
        size -= static_cast<std::size_t>(count);
    }
}

}  // namespace arvendel::sequence
