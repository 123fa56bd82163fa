// The package signature.
//
// A signed package is an ordinary ZIP archive whose archive comment is the
// signature in this text form (155 ASCII bytes, nothing before or after):
//
//     arvendel-signature ed25519 <128 lower-case hex digits>
//
// The digits are the 64-byte Ed25519 signature (R, then S) of the 64-byte
// SHA-512 digest of every byte of the file before the comment, that is up to
// and including the end record's comment-length field (which holds 155). The
// central directory, every local header and all entry data lie before the end
// record, so the signature covers everything the installation reads. The key
// is the publisher's Ed25519 public key, 32 bytes written as 64 hex digits.
//
// This is the checking side only; the signing lives with the publisher's tool
// (update/tools/package_signing.h), so the updater carries no signing code.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "byte_source.h"
#include "zip_end_record.h"

namespace arvendel::sequence {

inline constexpr std::string_view kSignaturePrefix = "arvendel-signature ed25519 ";
inline constexpr std::size_t kSignatureCommentLength = kSignaturePrefix.size() + 128;

using PublicKey = std::array<unsigned char, 32>;
using Signature = std::array<unsigned char, 64>;
using PackageDigest = std::array<unsigned char, 64>;

// Exactly 64 hex digits of a key the verification can take; nullopt otherwise.
std::optional<PublicKey> ParsePublicKey(std::string_view hexDigits);
// Exactly the signature text form; nullopt otherwise.
std::optional<Signature> ParseSignatureComment(std::string_view comment);
std::string FormatSignatureComment(const Signature& signature);

// SHA-512 over the bytes before the comment of the archive in `source`.
PackageDigest DigestPackage(ByteSource& source, const EndRecord& endRecord);

// Checks the signature in the comment of `endRecord` against `packageKey` (64
// hex digits). Key and signature are checked for form before any crypto call.
// PackageError, saying why, when the key is malformed or the signature is
// missing, malformed or does not verify.
void VerifyPackageSignature(ByteSource& source, const EndRecord& endRecord,
                            std::string_view packageKey);

}  // namespace arvendel::sequence
