// The few virtual-memory operations that GuardedText needs, one implementation
// per platform.
#pragma once

#include <cstddef>

namespace plugins::testsupport {

std::size_t PageSize();
// A fresh readable and writable region of `size` bytes (a multiple of the page
// size); throws std::runtime_error on failure.
void* MapPages(std::size_t size);
// Makes [address, address + size) inaccessible; throws std::runtime_error.
void ProtectNoAccess(void* address, std::size_t size);
// Makes [address, address + size) read-only; throws std::runtime_error.
void ProtectReadOnly(void* address, std::size_t size);
void UnmapPages(void* address, std::size_t size);
// Whether the byte at `address` can be read, found out without touching it.
bool IsReadable(const void* address);

}  // namespace plugins::testsupport
