/*
 * Resizes through realloc and hands ownership over only once that has succeeded.
 */
#include "read_buffer.h"

namespace arvendel::transfer {

bool ReadBuffer::Resize(std::size_t size) {
    if (size > limit_ || size == 0) {
        return false;
    }
    void* grown = std::realloc(block_.get(), size);
    if (grown == nullptr) {
        return false;
    }
    (void)block_.release();
    // realloc has already disposed of the old block, so block_ must have let go of it or reset
    // would free it again.
    block_.reset(static_cast<char*>(grown));
    size_ = size;
    return true;
}

}  // namespace arvendel::transfer
