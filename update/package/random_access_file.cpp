/*
 * Keeps a file in a string: reads go through a MemorySource over it, writes overwrite or extend
 * it.
 */
#include "random_access_file.h"

#include <algorithm>
#include <cstring>

#include "package_error.h"

namespace arvendel::sequence {

void MemoryFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) {
    MemorySource(bytes_).ReadAt(offset, buffer, size);
}

void MemoryFile::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    // An offset equal to the size is allowed and appends; one beyond it would leave a gap.
    if (offset > bytes_.size()) {
        throw PackageError("write past the end of the file");
    }
    const auto start = static_cast<std::size_t>(offset);
    if (start + size > bytes_.size()) {
        bytes_.resize(start + size);
    }
    if (size > 0) {
        std::memcpy(bytes_.data() + start, data, size);
    }
}

void MemoryFile::Truncate(std::uint64_t size) {
    // Without the minimum, resize would lengthen the string with zeros.
    bytes_.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, bytes_.size())));
}

}  // namespace arvendel::sequence
