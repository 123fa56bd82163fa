// The package signature.
//
// A signed package is an ordinary ZIP archive whose archive comment is the
// signature in this text form (ASCII, nothing before or after):
//
//     arvendel-signature ed25519 release <a.b.c.d> <128 lower-case hex digits>
//
// <a.b.c.d> is the package's release (release_number.h) with all four parts,
// each without leading zeros, so one release has exactly one text. The digits
// are the 64-byte Ed25519 signature (R, then S) of the 64-byte SHA-512 digest
// of every byte of the file before the digits: the archive up to and including
// the end record's comment-length field, then the comment up to and including
// the blank after the release. The central directory, every local header and
// all entry data lie before the end record, so the signature covers everything
// the installation reads, and the release with it: a package cannot be passed
// off as another release without breaking its signature. The key is the
// publisher's Ed25519 public key, 32 bytes written as 64 hex digits. A comment
// in any other form, the earlier one without a release included, is no
// signature.
//
// This is the checking side only; the signing lives with the publisher's tool
// (package_signing.h), so the updater carries no signing code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "byte_source.h"
#include "release_number.h"
#include "zip_end_record.h"

namespace arvendel::sequence {

inline constexpr std::string_view kSignaturePrefix = "arvendel-signature ed25519 release ";
inline constexpr std::size_t kSignatureDigits = 128;

using PublicKey = std::array<unsigned char, 32>;
using Signature = std::array<unsigned char, 64>;
using PackageDigest = std::array<unsigned char, 64>;

struct SignatureComment {
    ReleaseNumber release;
    Signature signature{};
};

// Exactly 64 hex digits of a key the verification can take; nullopt otherwise.
std::optional<PublicKey> ParsePublicKey(std::string_view hexDigits);
// Exactly the signature text form; nullopt otherwise.
std::optional<SignatureComment> ParseSignatureComment(std::string_view comment);
std::string FormatSignatureComment(const SignatureComment& comment);
// The part of the comment that the signature covers: the prefix, the release
// and the blank before the digits.
std::string SignedCommentText(const ReleaseNumber& release);

// SHA-512 over the first `signedSize` bytes of `source`.
PackageDigest DigestPackage(ByteSource& source, std::uint64_t signedSize);

// Whether `signature` is the Ed25519 signature of `digest` (as signed data,
// signature_crypto.h) by `key`, a key that ParsePublicKey took. PackageError
// when the check cannot be made.
bool VerifyDigestSignature(const PackageDigest& digest, const Signature& signature,
                           const PublicKey& key);

// Checks the signature in the comment of `endRecord` against `packageKey` (64
// hex digits) and gives the release it vouches for. Key and signature are
// checked for form before any crypto call. PackageError, saying why, when the
// key is malformed or the signature is missing, malformed or does not verify.
ReleaseNumber VerifyPackageSignature(ByteSource& source, const EndRecord& endRecord,
                                     std::string_view packageKey);

}  // namespace arvendel::sequence
