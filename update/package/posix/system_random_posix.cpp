// Linux platform code: key bytes from getrandom, which blocks only until the
// kernel's generator has been seeded once after boot.
#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "package_error.h"
#include "system_random.h"

namespace arvendel::tools {

void FillWithSystemRandom(void* data, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(data);
    while (size > 0) {
        const ssize_t count = ::getrandom(bytes, size, 0);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw sequence::PackageError(std::string("the system gives no random bytes: ") +
                                         std::strerror(errno));
        }
        bytes += count;
        size -= static_cast<std::size_t>(count);
    }
}

}  // namespace arvendel::tools
