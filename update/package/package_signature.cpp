/*
 * Parses and writes the text of a package signature, hashes the signed part of a package and
 * checks the signature against a public key. VerifyPackageSignature ties the steps together: it
 * parses the key and the comment, takes the SHA-512 digest of the bytes before the signature's
 * digits, and has the Ed25519 check run over that digest. The release read from the comment is
 * handed out only after that check has succeeded.
 */
#include "package_signature.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "crypto_library.h"
#include "hex_text.h"
#include "package_error.h"
#include "signature_crypto.h"

namespace arvendel::sequence {

namespace {

// The digest reads the package in pieces of this size.
constexpr std::size_t kDigestBlock = 256 * 1024;

// Closes the digest on each way out of DigestPackage, a throwing ReadAt included.
struct DigestRelease {
    void operator()(gcry_md_hd_t digest) const { gcry_md_close(digest); }
};
using DigestHandle = std::unique_ptr<gcry_md_handle, DigestRelease>;

}  // namespace

std::optional<PublicKey> ParsePublicKey(std::string_view hexDigits) {
    const auto bytes = ParseHex(hexDigits, PublicKey{}.size());
    if (!bytes) {
        return std::nullopt;
    }
    PublicKey key{};
    std::copy(bytes->begin(), bytes->end(), key.begin());
    // A key whose y coordinate has its top 32 bits clear (the sign bit aside)
    // makes the crypto library abort the process inside the verification
    // instead of failing it; no generated key looks like that (odds 2^-32),
    // so such a key is refused as malformed before any crypto call.
    if (key[28] == 0 && key[29] == 0 && key[30] == 0 && (key[31] & 0x7f) == 0) {
        return std::nullopt;
    }
    return key;
}

std::optional<SignatureComment> ParseSignatureComment(std::string_view comment) {
    // The + 1 stands for the blank before the digits; with it, neither digitsAt nor digitsAt - 1
    // can wrap below zero.
    if (!comment.starts_with(kSignaturePrefix) || comment.size() < kSignatureDigits + 1) {
        return std::nullopt;
    }
    const std::size_t digitsAt = comment.size() - kSignatureDigits;
    if (digitsAt - 1 < kSignaturePrefix.size() || comment[digitsAt - 1] != ' ') {
        return std::nullopt;
    }
    const std::string_view releaseText =
        comment.substr(kSignaturePrefix.size(), digitsAt - 1 - kSignaturePrefix.size());
    const auto release = ParseRelease(releaseText);
    // Only the one text of each release: the signed bytes must be the ones
    // the signing wrote.
    if (!release || FormatRelease(*release) != releaseText) {
        return std::nullopt;
    }
    const auto bytes = ParseHex(comment.substr(digitsAt), Signature{}.size());
    if (!bytes) {
        return std::nullopt;
    }
    SignatureComment result;
    result.release = *release;
    std::copy(bytes->begin(), bytes->end(), result.signature.begin());
    return result;
}

std::string SignedCommentText(const ReleaseNumber& release) {
    return std::string(kSignaturePrefix) + FormatRelease(release) + " ";
}

std::string FormatSignatureComment(const SignatureComment& comment) {
    return SignedCommentText(comment.release) + FormatHex(comment.signature);
}

PackageDigest DigestPackage(ByteSource& source, std::uint64_t signedSize) {
    EnsureCryptoLibrary();
    gcry_md_hd_t handle = nullptr;
    const gcry_error_t error = gcry_md_open(&handle, GCRY_MD_SHA512, 0);
    if (error != 0) {
        CryptoFailure("cannot start SHA-512", error);
    }
    DigestHandle digest(handle);
    std::vector<unsigned char> block(kDigestBlock);
    for (std::uint64_t offset = 0; offset < signedSize;) {
        // The last piece is cut to what remains, so no byte past signedSize enters the digest: 600
        // KiB are read as 256, 256 and 88 KiB.
        const std::size_t size =
            static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), signedSize - offset));
        source.ReadAt(offset, block.data(), size);
        gcry_md_write(digest.get(), block.data(), size);
        offset += size;
    }
    PackageDigest result{};
    // gcry_md_read finishes the digest and returns memory that belongs to the handle, so the
    // result is copied out before the handle closes.
    std::memcpy(result.data(), gcry_md_read(digest.get(), GCRY_MD_SHA512), result.size());
    return result;
}

ReleaseNumber VerifyPackageSignature(ByteSource& source, const EndRecord& endRecord,
                                     std::string_view packageKey) {
    const auto key = ParsePublicKey(packageKey);
    if (!key) {
        throw PackageError("the package key is not 64 hex digits of a usable Ed25519 public key");
    }
    if (endRecord.comment.empty()) {
        throw PackageError("the package carries no signature");
    }
    const auto comment = ParseSignatureComment(endRecord.comment);
    if (!comment) {
        throw PackageError("the package's signature is malformed");
    }
    const PackageDigest digest = DigestPackage(
        source, endRecord.commentOffset + endRecord.comment.size() - kSignatureDigits);
    if (!VerifyDigestSignature(digest, comment->signature, *key)) {
        throw PackageError("the package's signature does not verify against the package key");
    }
    return comment->release;
}

bool VerifyDigestSignature(const PackageDigest& digest, const Signature& signature,
                           const PublicKey& key) {
    EnsureCryptoLibrary();
    const Sexp data = DigestDataSexp(digest);
    gcry_sexp_t keySexp = nullptr;
    gcry_sexp_t signatureSexp = nullptr;
    gcry_error_t error = gcry_sexp_build(&keySexp, nullptr,
                                         "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))",
                                         static_cast<int>(key.size()), key.data());
    // Takes ownership before the error is looked at, so the key expression is released even when
    // the second build fails.
    const Sexp keyHolder(keySexp);
    if (error == 0) {
        // Skipped when the key could not be built, which lets one test below answer for both
        // calls. The first 32 signature bytes are R, the other 32 S.
        error = gcry_sexp_build(&signatureSexp, nullptr, "(sig-val (eddsa (r %b) (s %b)))", 32,
                                signature.data(), 32, signature.data() + 32);
    }
    const Sexp signatureHolder(signatureSexp);
    if (error != 0) {
        CryptoFailure("cannot prepare the signature check", error);
    }
    // Any result other than 0 counts as not verified.
    return gcry_pk_verify(signatureSexp, data.get(), keySexp) == 0;
}

}  // namespace arvendel::sequence
