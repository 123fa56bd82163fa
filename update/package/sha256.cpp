/*
 * Computes SHA-256 through libgcrypt, piece by piece or in one call for bytes already in memory.
 * The handle opens with the object and closes with it.
 */
#include "sha256.h"

#include <gcrypt.h>

#include <cstring>

#include "crypto_library.h"
#include "signature_crypto.h"

namespace arvendel::sequence {

void Sha256::Close::operator()(gcry_md_handle* handle) const {
    gcry_md_close(handle);
}

Sha256::Sha256() {
    EnsureCryptoLibrary();
    gcry_md_hd_t handle = nullptr;
    const gcry_error_t error = gcry_md_open(&handle, GCRY_MD_SHA256, 0);
    if (error != 0) {
        CryptoFailure("cannot start SHA-256", error);
    }
    handle_.reset(handle);
}

void Sha256::Add(const void* data, std::size_t size) {
    gcry_md_write(handle_.get(), data, size);
}

Sha256Digest Sha256::Finish() {
    Sha256Digest digest{};
    // gcry_md_read finalizes the digest and returns memory that belongs to the handle, so the
    // bytes are copied out.
    std::memcpy(digest.data(), gcry_md_read(handle_.get(), GCRY_MD_SHA256), digest.size());
    return digest;
}

Sha256Digest Sha256Of(std::string_view bytes) {
    Sha256 sha;
    sha.Add(bytes.data(), bytes.size());
    return sha.Finish();
}

}  // namespace arvendel::sequence
