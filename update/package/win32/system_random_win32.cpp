// Windows platform code: key bytes from the system-preferred generator, which
// needs no provider of our own and gathers nothing from the desktop, the disks
// or the performance counters.
#include <windows.h>

#include <bcrypt.h>

#include <cstdio>
#include <string>

#include "package_error.h"
#include "system_random.h"

namespace arvendel::tools {

void FillWithSystemRandom(void* data, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(data);
    while (size > 0) {
        const ULONG piece = size > 0x10000 ? 0x10000 : static_cast<ULONG>(size);
        const NTSTATUS status =
            BCryptGenRandom(nullptr, bytes, piece, BCRYPT_USE_SYSTEM_PREFERRED_RNG);
        if (status != 0) {
            char code[16];
            std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
            throw sequence::PackageError(std::string("the system gives no random bytes (status ") +
                                         code + ")");
        }
        bytes += piece;
        size -= piece;
    }
}

}  // namespace arvendel::tools
