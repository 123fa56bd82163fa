/*
 * Turns libgcrypt errors into PackageError and builds the expression that holds a package digest
 * as EdDSA data.
 */
#include "signature_crypto.h"

#include <string>

#include "package_error.h"

namespace arvendel::sequence {

void CryptoFailure(const char* what, gcry_error_t error) {
    throw PackageError(std::string(what) + ": " + gcry_strerror(error));
}

Sexp DigestDataSexp(const PackageDigest& digest) {
    gcry_sexp_t sexp = nullptr;
    // %b reads an int length and then a pointer, so the size_t must be cast for the variadic call.
    const gcry_error_t error =
        gcry_sexp_build(&sexp, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                        static_cast<int>(digest.size()), digest.data());
    if (error != 0) {
        CryptoFailure("cannot prepare the signed data", error);
    }
    return Sexp(sexp);
}

}  // namespace arvendel::sequence
