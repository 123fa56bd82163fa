// Random bytes from the operating system's own generator, for secret keys.
#pragma once

#include <cstddef>

namespace arvendel::tools {

// Fills `size` bytes at `data` from the system's cryptographic generator
// (getrandom on Linux, the system-preferred BCrypt generator on Windows).
// PackageError when the system gives none: a key is never made from less.
void FillWithSystemRandom(void* data, std::size_t size);

}  // namespace arvendel::tools
