// The publisher's side of the package signature: keys, the secret key file
// and the signing of a package. Only the signing tool and the tests that make
// signed packages link this; the updater checks signatures and never holds a
// secret key (see package_signature.h for the text form it checks).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "byte_source.h"
#include "package_signature.h"
#include "random_access_file.h"
#include "release_number.h"
#include "secret_key.h"

namespace arvendel::sequence {

SecretKey GenerateSecretKey();
PublicKey PublicKeyOf(const SecretKey& secretKey);
Signature SignDigest(const SecretKey& secretKey, const PackageDigest& digest);

// The secret key file: the line "arvendel-secret-key ed25519 <64 hex digits>".
tools::SecretText FormatSecretKeyFile(const SecretKey& secretKey);
std::optional<SecretKey> ParseSecretKeyFile(std::string_view text);

// Replaces the archive comment (an older signature or anything else) by a
// signature of the package as `release`, made with `secretKey`. PackageError,
// with the file unchanged, when it is not a ZIP archive whose central
// directory the installation could read.
void SignPackage(RandomAccessFile& package, const SecretKey& secretKey,
                 const ReleaseNumber& release);

// The same for an archive held in memory: `archive` with its comment replaced
// by the signature.
std::string SignArchive(std::string archive, const SecretKey& secretKey,
                        const ReleaseNumber& release);

}  // namespace arvendel::sequence
