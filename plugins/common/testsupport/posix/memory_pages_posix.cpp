// POSIX platform code: page mapping and protection with mmap and mprotect.
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "memory_pages.h"

namespace plugins::testsupport {

namespace {
[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}
}  // namespace

std::size_t PageSize() {
    return static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

void* MapPages(std::size_t size) {
    void* address = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (address == MAP_FAILED) {
        Fail("mmap");
    }
    return address;
}

void ProtectNoAccess(void* address, std::size_t size) {
    if (mprotect(address, size, PROT_NONE) != 0) {
        Fail("mprotect");
    }
}

void ProtectReadOnly(void* address, std::size_t size) {
    if (mprotect(address, size, PROT_READ) != 0) {
        Fail("mprotect");
    }
}

void UnmapPages(void* address, std::size_t size) {
    munmap(address, size);
}

bool IsReadable(const void* address) {
    // The kernel copies from the address on our behalf and reports EFAULT
    // instead of faulting.
    int ends[2];
    if (pipe(ends) != 0) {
        Fail("pipe");
    }
    const bool readable = write(ends[1], address, 1) == 1;
    close(ends[0]);
    close(ends[1]);
    return readable;
}

}  // namespace plugins::testsupport
