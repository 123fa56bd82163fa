#include "package_signature.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "crypto_library.h"
#include "hex_text.h"
#include "little_endian.h"
#include "package_error.h"
#include "zip_reader.h"

namespace arvendel::sequence {

namespace {

constexpr std::string_view kSecretKeyPrefix = "arvendel-secret-key ed25519 ";
// The digest reads the package in pieces of this size.
constexpr std::size_t kDigestBlock = 256 * 1024;

struct SexpRelease {
    void operator()(gcry_sexp_t sexp) const { gcry_sexp_release(sexp); }
};
using Sexp = std::unique_ptr<gcry_sexp, SexpRelease>;

struct ContextRelease {
    void operator()(gcry_ctx_t context) const { gcry_ctx_release(context); }
};
using Context = std::unique_ptr<gcry_context, ContextRelease>;

struct MpiRelease {
    void operator()(gcry_mpi_t mpi) const { gcry_mpi_release(mpi); }
};
using Mpi = std::unique_ptr<gcry_mpi, MpiRelease>;

struct DigestRelease {
    void operator()(gcry_md_hd_t digest) const { gcry_md_close(digest); }
};
using DigestHandle = std::unique_ptr<gcry_md_handle, DigestRelease>;

[[noreturn]] void CryptoFailure(const char* what, gcry_error_t error) {
    throw PackageError(std::string(what) + ": " + gcry_strerror(error));
}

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
    const char* data = gcry_sexp_nth_data(element.get(), 1, &length);
    if (data == nullptr) {
        throw PackageError(std::string("the crypto library gave no ") + name);
    }
    return {data, data + length};
}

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

std::optional<Signature> ParseSignatureComment(std::string_view comment) {
    if (comment.size() != kSignatureCommentLength || !comment.starts_with(kSignaturePrefix)) {
        return std::nullopt;
    }
    const auto bytes = ParseHex(comment.substr(kSignaturePrefix.size()), Signature{}.size());
    if (!bytes) {
        return std::nullopt;
    }
    Signature signature{};
    std::copy(bytes->begin(), bytes->end(), signature.begin());
    return signature;
}

std::string FormatSignatureComment(const Signature& signature) {
    return std::string(kSignaturePrefix) + FormatHex(signature);
}

PackageDigest DigestPackage(ByteSource& source, const EndRecord& endRecord) {
    EnsureCryptoLibrary();
    gcry_md_hd_t handle = nullptr;
    const gcry_error_t error = gcry_md_open(&handle, GCRY_MD_SHA512, 0);
    if (error != 0) {
        CryptoFailure("cannot start SHA-512", error);
    }
    DigestHandle digest(handle);
    std::vector<unsigned char> block(kDigestBlock);
    for (std::uint64_t offset = 0; offset < endRecord.commentOffset;) {
        const std::size_t size = static_cast<std::size_t>(
            std::min<std::uint64_t>(block.size(), endRecord.commentOffset - offset));
        source.ReadAt(offset, block.data(), size);
        gcry_md_write(digest.get(), block.data(), size);
        offset += size;
    }
    PackageDigest result{};
    std::memcpy(result.data(), gcry_md_read(digest.get(), GCRY_MD_SHA512), result.size());
    return result;
}

void VerifyPackageSignature(ByteSource& source, const EndRecord& endRecord,
                            std::string_view packageKey) {
    const auto key = ParsePublicKey(packageKey);
    if (!key) {
        throw PackageError("the package key is not 64 hex digits of a usable Ed25519 public key");
    }
    if (endRecord.comment.empty()) {
        throw PackageError("the package carries no signature");
    }
    const auto signature = ParseSignatureComment(endRecord.comment);
    if (!signature) {
        throw PackageError("the package's signature is malformed");
    }
    const PackageDigest digest = DigestPackage(source, endRecord);

    gcry_sexp_t keySexp = nullptr;
    gcry_sexp_t dataSexp = nullptr;
    gcry_sexp_t signatureSexp = nullptr;
    gcry_error_t error = gcry_sexp_build(&keySexp, nullptr,
                                         "(public-key (ecc (curve Ed25519) (flags eddsa) (q %b)))",
                                         static_cast<int>(key->size()), key->data());
    Sexp keyHolder(keySexp);
    if (error == 0) {
        error = gcry_sexp_build(&dataSexp, nullptr,
                                "(data (flags eddsa) (hash-algo sha512) (value %b))",
                                static_cast<int>(digest.size()), digest.data());
    }
    Sexp dataHolder(dataSexp);
    if (error == 0) {
        error = gcry_sexp_build(&signatureSexp, nullptr, "(sig-val (eddsa (r %b) (s %b)))", 32,
                                signature->data(), 32, signature->data() + 32);
    }
    Sexp signatureHolder(signatureSexp);
    if (error != 0) {
        CryptoFailure("cannot prepare the signature check", error);
    }
    if (gcry_pk_verify(signatureSexp, dataSexp, keySexp) != 0) {
        throw PackageError("the package's signature does not verify against the package key");
    }
}

SecretKey GenerateSecretKey() {
    EnsureCryptoLibrary();
    SecretKey secretKey{};
    gcry_randomize(secretKey.data(), secretKey.size(), GCRY_VERY_STRONG_RANDOM);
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
    gcry_sexp_t dataSexp = nullptr;
    gcry_error_t error =
        gcry_sexp_build(&dataSexp, nullptr, "(data (flags eddsa) (hash-algo sha512) (value %b))",
                        static_cast<int>(digest.size()), digest.data());
    Sexp data(dataSexp);
    if (error != 0) {
        CryptoFailure("cannot prepare the signature", error);
    }
    gcry_sexp_t resultSexp = nullptr;
    error = gcry_pk_sign(&resultSexp, data.get(), keySexp.get());
    Sexp result(resultSexp);
    if (error != 0) {
        CryptoFailure("cannot sign", error);
    }
    const std::vector<unsigned char> r = SexpBytes(result.get(), "r");
    const std::vector<unsigned char> s = SexpBytes(result.get(), "s");
    if (r.size() != 32 || s.size() != 32) {
        throw PackageError("the crypto library gave a signature of an unexpected size");
    }
    Signature signature{};
    std::copy(r.begin(), r.end(), signature.begin());
    std::copy(s.begin(), s.end(), signature.begin() + 32);
    return signature;
}

std::string FormatSecretKeyFile(const SecretKey& secretKey) {
    return std::string(kSecretKeyPrefix) + FormatHex(secretKey) + "\n";
}

std::optional<SecretKey> ParseSecretKeyFile(std::string_view text) {
    if (text.ends_with('\n')) {
        text.remove_suffix(1);
    }
    if (text.ends_with('\r')) {
        text.remove_suffix(1);
    }
    if (!text.starts_with(kSecretKeyPrefix)) {
        return std::nullopt;
    }
    const auto bytes = ParseHex(text.substr(kSecretKeyPrefix.size()), SecretKey{}.size());
    if (!bytes) {
        return std::nullopt;
    }
    SecretKey secretKey{};
    std::copy(bytes->begin(), bytes->end(), secretKey.begin());
    return secretKey;
}

namespace {

// An archive in a string, changed in place by the signing.
class StringPackage : public WritablePackage {
  public:
    explicit StringPackage(std::string& bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override {
        MemorySource(bytes_).ReadAt(offset, buffer, size);
    }
    void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
        if (bytes_.size() < offset + size) {
            bytes_.resize(offset + size);
        }
        bytes_.replace(offset, size, static_cast<const char*>(data), size);
    }
    void Truncate(std::uint64_t size) override { bytes_.resize(size); }

  private:
    std::string& bytes_;
};

}  // namespace

void SignPackage(WritablePackage& package, const SecretKey& secretKey) {
    EndRecord record = FindEndRecord(package);
    // Refuse what the installation could not read, before anything changes.
    ZipArchive archive(package, record);
    (void)archive;

    unsigned char length[2];
    Store16(length, static_cast<std::uint16_t>(kSignatureCommentLength));
    package.Truncate(record.commentOffset);
    package.WriteAt(record.offset + kCommentLengthField, length, sizeof length);
    record.comment.clear();
    const Signature signature = SignDigest(secretKey, DigestPackage(package, record));
    const std::string comment = FormatSignatureComment(signature);
    package.WriteAt(record.commentOffset, comment.data(), comment.size());
}

std::string SignArchive(std::string archive, const SecretKey& secretKey) {
    StringPackage package(archive);
    SignPackage(package, secretKey);
    return archive;
}

}  // namespace arvendel::sequence
