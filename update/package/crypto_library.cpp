#include "crypto_library.h"

#include <gcrypt.h>

#include <mutex>

#include "package_error.h"

namespace arvendel::sequence {

void EnsureCryptoLibrary() {
    static std::once_flag once;
    static bool usable = false;
    std::call_once(once, [] {
        if (gcry_check_version("1.6.0") == nullptr) {
            return;
        }
        // The only secret is the publisher's seed in the signing tool, which
        // lives for a moment and is wiped after use; locked memory would need
        // privileges that neither the updater nor the tool should ask for.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        usable = true;
    });
    if (!usable) {
        throw PackageError("the crypto library is too old for Ed25519 signatures");
    }
}

}  // namespace arvendel::sequence
