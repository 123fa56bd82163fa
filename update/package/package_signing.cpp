/*
 * Makes and derives keys, writes and reads the secret key file, and signs packages in place.
 * SignPackage puts the new comment text into the archive, digests the file as it then stands,
 * signs the digest and appends the digits; SignArchive runs the same steps on a string through a
 * MemoryFile. What libgcrypt allocates is handed to owners that release it on each way out, throws
 * included.
 */
#include "package_signing.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "crypto_library.h"
#include "hex_text.h"
#include "little_endian.h"
#include "package_error.h"
#include "signature_crypto.h"
#include "system_random.h"
#include "zip_reader.h"

namespace arvendel::sequence {

namespace {

constexpr std::string_view kSecretKeyPrefix = "arvendel-secret-key ed25519 ";

struct ContextRelease {
    void operator()(gcry_ctx_t context) const { gcry_ctx_release(context); }
};
using Context = std::unique_ptr<gcry_context, ContextRelease>;

struct MpiRelease {
    void operator()(gcry_mpi_t mpi) const { gcry_mpi_release(mpi); }
};
using Mpi = std::unique_ptr<gcry_mpi, MpiRelease>;

// Gives the library the secret part d alone. The public point is left out, and the library
// computes it from d where it is needed, which PublicKeyOf relies on.
Sexp SecretKeySexp(const SecretKey& secretKey) {
    gcry_sexp_t sexp = nullptr;
    const gcry_error_t error =
        gcry_sexp_build(&sexp, nullptr, "(private-key (ecc (curve Ed25519) (flags eddsa) (d %b)))",
                        static_cast<int>(secretKey.size()), secretKey.data());
    if (error != 0) {
        CryptoFailure("cannot use the secret key", error);
    }
    return Sexp(sexp);
}

// The bytes of one element ("r", "s") of a signature expression.
std::vector<unsigned char> SexpBytes(gcry_sexp_t parent, const char* name) {
    Sexp element(gcry_sexp_find_token(parent, name, 0));
    if (!element) {
        throw PackageError(std::string("the crypto library gave no ") + name);
    }
    std::size_t length = 0;
    // Item 0 of the element is its name, item 1 its value. The pointer leads into the element, so
    // the bytes are copied before it is released.
    const char* data = gcry_sexp_nth_data(element.get(), 1, &length);
    if (data == nullptr) {
        throw PackageError(std::string("the crypto library gave no ") + name);
    }
    return {data, data + length};
}

}  // namespace

SecretKey GenerateSecretKey() {
    SecretKey secretKey;
    tools::FillWithSystemRandom(secretKey.data(), secretKey.size());
    return secretKey;
}

PublicKey PublicKeyOf(const SecretKey& secretKey) {
    EnsureCryptoLibrary();
    const Sexp keySexp = SecretKeySexp(secretKey);
    gcry_ctx_t rawContext = nullptr;
    const gcry_error_t error = gcry_mpi_ec_new(&rawContext, keySexp.get(), nullptr);
    if (error != 0) {
        CryptoFailure("cannot derive the public key", error);
    }
    Context context(rawContext);
    // Asks for the point in its compressed EdDSA form, an opaque value whose length is counted in
    // bits; hence the comparison with 32 * 8 = 256 below. A missing point ends in that same test,
    // through the null bytes.
    Mpi point(gcry_mpi_ec_get_mpi("q@eddsa", context.get(), 1));
    unsigned int bits = 0;
    const void* bytes = point ? gcry_mpi_get_opaque(point.get(), &bits) : nullptr;
    PublicKey publicKey{};
    if (bytes == nullptr || bits != publicKey.size() * 8) {
        throw PackageError("cannot derive the public key");
    }
    std::memcpy(publicKey.data(), bytes, publicKey.size());
    return publicKey;
}

Signature SignDigest(const SecretKey& secretKey, const PackageDigest& digest) {
    EnsureCryptoLibrary();
    const Sexp keySexp = SecretKeySexp(secretKey);
    const Sexp data = DigestDataSexp(digest);
    gcry_sexp_t resultSexp = nullptr;
    const gcry_error_t error = gcry_pk_sign(&resultSexp, data.get(), keySexp.get());
    // Owned before the error test, so nothing leaks when signing fails halfway.
    Sexp result(resultSexp);
    if (error != 0) {
        CryptoFailure("cannot sign", error);
    }
    const std::vector<unsigned char> r = SexpBytes(result.get(), "r");
    const std::vector<unsigned char> s = SexpBytes(result.get(), "s");
    // A longer s would be copied past the end of the array, and a shorter half would leave zeros
    // in the signature.
    if (r.size() != 32 || s.size() != 32) {
        throw PackageError("the crypto library gave a signature of an unexpected size");
    }
    Signature signature{};
    std::copy(r.begin(), r.end(), signature.begin());
    std::copy(s.begin(), s.end(), signature.begin() + 32);
    return signature;
}

tools::SecretText FormatSecretKeyFile(const SecretKey& secretKey) {
    // The digits go straight into the text: no other buffer ever holds them.
    tools::SecretText text(kSecretKeyPrefix.size() + SecretKey::size() * 2 + 1);
    // The copy returns the place right after the prefix, where the 64 digits go; the last byte of
    // the text is kept for the newline.
    char* out = std::copy(kSecretKeyPrefix.begin(), kSecretKeyPrefix.end(), text.data());
    FormatHexInto(secretKey.Bytes(), out);
    text.data()[text.size() - 1] = '\n';
    return text;
}

std::optional<SecretKey> ParseSecretKeyFile(std::string_view text) {
    // Takes off one "\n" and then one "\r", so a file saved with either line ending is read.
    // Further characters after the digits make the length test of ParseHex fail.
    if (text.ends_with('\n')) {
        text.remove_suffix(1);
    }
    if (text.ends_with('\r')) {
        text.remove_suffix(1);
    }
    if (!text.starts_with(kSecretKeyPrefix)) {
        return std::nullopt;
    }
    auto bytes = ParseHex(text.substr(kSecretKeyPrefix.size()), SecretKey::size());
    if (!bytes) {
        return std::nullopt;
    }
    // Declared after the bytes, so it is destroyed before the vector gives its memory back, on the
    // normal way out as on a throw.
    const tools::WipeOnExit wipeBytes(bytes->data(), bytes->size());
    std::optional<SecretKey> secretKey(std::in_place);
    std::copy(bytes->begin(), bytes->end(), secretKey->data());
    return secretKey;
}

// Finding the end record and reading the archive come first because both can throw, and the file
// must be untouched then. Nothing is flushed here: a caller that needs the signature durable calls
// Flush itself.
void SignPackage(RandomAccessFile& package, const SecretKey& secretKey,
                 const ReleaseNumber& release) {
    EndRecord record = FindEndRecord(package);
    // Refuse what the installation could not read, before anything changes.
    ZipArchive archive(package, record);
    (void)archive;

    // The comment-length field and the comment's text up to the digits are
    // in place before the digest is taken: the signature covers both.
    const std::string signedText = SignedCommentText(release);
    unsigned char length[2];
    Store16(length, static_cast<std::uint16_t>(signedText.size() + kSignatureDigits));
    package.Truncate(record.commentOffset);
    package.WriteAt(record.offset + kCommentLengthField, length, sizeof length);
    package.WriteAt(record.commentOffset, signedText.data(), signedText.size());
    // Reads the file back, so the three changes above must come before it. The length matches the
    // one VerifyPackageSignature works out from the finished comment.
    const Signature signature =
        SignDigest(secretKey, DigestPackage(package, record.commentOffset + signedText.size()));
    // Added behind the signed bytes, the digits bring the comment to the length already announced
    // without changing the digest.
    const std::string digits = FormatHex(signature);
    package.WriteAt(record.commentOffset + signedText.size(), digits.data(), digits.size());
}

std::string SignArchive(std::string archive, const SecretKey& secretKey,
                        const ReleaseNumber& release) {
    // The archive is moved in here and moved out at the end, so it is not copied on the way.
    MemoryFile package(std::move(archive));
    SignPackage(package, secretKey, release);
    return package.TakeBytes();
}

}  // namespace arvendel::sequence
