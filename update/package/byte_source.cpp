/*
 * Copies a requested stretch of in-memory bytes, or throws before touching the caller's buffer.
 */
#include "byte_source.h"

#include <cstring>

#include "package_error.h"

namespace arvendel::sequence {

void MemorySource::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) {
    // Subtracting, rather than adding offset and size, keeps a huge size from wrapping round.
    if (offset > bytes_.size() || size > bytes_.size() - offset) {
        throw PackageError("read past the end of the package");
    }
    if (size > 0) {
        std::memcpy(buffer, bytes_.data() + offset, size);
    }
}

}  // namespace arvendel::sequence
