// Windows platform code: page allocation and protection with VirtualAlloc and
// VirtualProtect.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "memory_pages.h"

namespace plugins::testsupport {

namespace {
[[noreturn]] void Fail(const char* what) {
    throw std::runtime_error(std::string(what) + " failed, error " +
                             std::to_string(GetLastError()));
}
}  // namespace

std::size_t PageSize() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
}

void* MapPages(std::size_t size) {
    // Reserving and committing in one call makes the pages usable at once; they start out zeroed.
    void* address = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (address == nullptr) {
        Fail("VirtualAlloc");
    }
    return address;
}

void ProtectNoAccess(void* address, std::size_t size) {
    // VirtualProtect fails without a place for the old protection, even though nothing reads it
    // here.
    DWORD previous;
    if (!VirtualProtect(address, size, PAGE_NOACCESS, &previous)) {
        Fail("VirtualProtect");
    }
}

void ProtectReadOnly(void* address, std::size_t size) {
    DWORD previous;
    if (!VirtualProtect(address, size, PAGE_READONLY, &previous)) {
        Fail("VirtualProtect");
    }
}

void UnmapPages(void* address, std::size_t) {
    // MEM_RELEASE demands size 0 and the exact address MapPages returned, and frees the whole
    // allocation.
    VirtualFree(address, 0, MEM_RELEASE);
}

bool IsReadable(const void* address) {
    MEMORY_BASIC_INFORMATION info;
    // VirtualQuery reports on the page without touching it, so a guarded address cannot fault
    // here. Free or reserved pages have no access to examine.
    if (VirtualQuery(address, &info, sizeof info) == 0 || info.State != MEM_COMMIT) {
        return false;
    }
    const DWORD readable = PAGE_READONLY | PAGE_READWRITE | PAGE_WRITECOPY | PAGE_EXECUTE_READ |
                           PAGE_EXECUTE_READWRITE | PAGE_EXECUTE_WRITECOPY;
    // PAGE_GUARD is a modifier on top of the access value: a PAGE_READWRITE page carrying it would
    // still fault on first touch.
    return (info.Protect & readable) != 0 && (info.Protect & PAGE_GUARD) == 0;
}

}  // namespace plugins::testsupport
