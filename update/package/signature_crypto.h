// The crypto library's handles and expressions that the signature check and
// the signing share: one owner per handle, and the one form a package digest
// takes as signed data.
#pragma once

#include <gcrypt.h>

#include <memory>

#include "package_signature.h"

namespace arvendel::sequence {

struct SexpRelease {
    void operator()(gcry_sexp_t sexp) const { gcry_sexp_release(sexp); }
};
using Sexp = std::unique_ptr<gcry_sexp, SexpRelease>;

// PackageError saying what could not be done and the library's reason.
[[noreturn]] void CryptoFailure(const char* what, gcry_error_t error);

// The digest as Ed25519 signed data: the same expression for signing and
// checking, so both sides sign exactly what the other checks.
Sexp DigestDataSexp(const PackageDigest& digest);

}  // namespace arvendel::sequence
