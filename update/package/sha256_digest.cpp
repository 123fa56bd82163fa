/*
 * Computes SHA-256 over a stream through libgcrypt, with the library's handle kept in a private
 * struct so that the header needs no gcrypt types.
 */
#include "sha256_digest.h"

#include <gcrypt.h>

#include <cstring>

#include "crypto_library.h"
#include "package_error.h"

namespace arvendel::sequence {

struct Sha256::Handle {
    gcry_md_hd_t digest = nullptr;
    ~Handle() {
        // Still null when EnsureCryptoLibrary throws in the constructor.
        if (digest != nullptr) {
            gcry_md_close(digest);
        }
    }
};

Sha256::Sha256() : handle_(std::make_unique<Handle>()) {
    EnsureCryptoLibrary();
    if (gcry_md_open(&handle_->digest, GCRY_MD_SHA256, 0) != 0) {
        throw PackageError("the crypto library cannot compute SHA-256");
    }
}

// Defined here, where Handle is complete: unique_ptr needs the full type to delete it.
Sha256::~Sha256() = default;

void Sha256::Add(const void* data, std::size_t size) {
    gcry_md_write(handle_->digest, data, size);
}

Sha256Digest Sha256::Finish() {
    Sha256Digest result{};
    std::memcpy(result.data(), gcry_md_read(handle_->digest, GCRY_MD_SHA256), result.size());
    return result;
}

}  // namespace arvendel::sequence
