// Fuzz target: the text forms of the package's keys and signature, and the
// signature check with hostile signature and key bytes. The whole input is
// offered to each parser, whose acceptance is stated exactly here: a public
// key is 64 hex digits of either case, but not those of a key that the crypto
// library cannot take (SmallY); a signature comment is the prefix and
// 128 hex digits (the lower-case form is the one written and must be
// accepted); a secret key file is its prefix and 64 hex digits, with one line
// end or none. Whatever is accepted must come back unchanged (up to the case
// of the digits and the line end) from the matching Format function.
//
// The first 96 input bytes, when there are as many, are also taken as a
// public key and a signature for a small package signed with a test key: the
// check must raise a PackageError for every key or signature but the right
// ones, never crash, and accept the right pair.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "byte_source.h"
#include "fuzz_check.h"
#include "hex_text.h"
#include "package_error.h"
#include "package_signature.h"
#include "package_signing.h"
#include "zip_end_record.h"

namespace {

using namespace arvendel::sequence;

constexpr std::string_view kSecretKeyPrefix = "arvendel-secret-key ed25519 ";

bool IsHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool IsLowerHex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

bool AllOf(std::string_view text, bool (*predicate)(char)) {
    for (char c : text) {
        if (!predicate(c)) {
            return false;
        }
    }
    return true;
}

std::string Lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) {
        if (c >= 'A' && c <= 'F') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return result;
}

// An empty archive whose comment is a signature: the end record alone.
std::string PackageWithSignature(const std::string& comment) {
    std::string package("PK\x05\x06", 4);
    package.append(16, '\0');
    package.push_back(static_cast<char>(comment.size() & 0xFF));
    package.push_back(static_cast<char>(comment.size() >> 8));
    return package + comment;
}

struct TestPackage {
    PublicKey key{};
    Signature signature{};
};

// Signed once per process with a fixed test seed (not the publisher's key).
const TestPackage& Signed() {
    static const TestPackage package = [] {
        TestPackage made;
        SecretKey secret{};
        for (std::size_t i = 0; i < secret.size(); ++i) {
            secret[i] = static_cast<unsigned char>(i);
        }
        made.key = PublicKeyOf(secret);
        const std::string bytes = PackageWithSignature(FormatSignatureComment(Signature{}));
        MemorySource source(bytes);
        made.signature = SignDigest(secret, DigestPackage(source, FindEndRecord(source)));
        return made;
    }();
    return package;
}

bool Verifies(const PublicKey& key, const Signature& signature) {
    const std::string bytes = PackageWithSignature(FormatSignatureComment(signature));
    MemorySource source(bytes);
    try {
        VerifyPackageSignature(source, FindEndRecord(source), FormatHex(key));
        return true;
    } catch (const PackageError&) {
        return false;
    }
}

// A key whose y coordinate has its top 32 bits clear (the sign bit aside):
// the crypto library aborts on it, so it is refused as malformed.
bool SmallY(std::string_view digits) {
    const std::string top = Lower(digits.substr(56));
    return top.substr(0, 6) == "000000" && (top[6] == '0' || top[6] == '8') && top[7] == '0';
}

void CheckParsers(std::string_view text) {
    const bool keyForm = text.size() == 64 && AllOf(text, IsHex) && !SmallY(text);
    const std::optional<PublicKey> key = ParsePublicKey(text);
    FUZZ_CHECK(key.has_value() == keyForm);
    if (key) {
        FUZZ_CHECK(FormatHex(*key) == Lower(text));
    }

    const std::optional<std::vector<unsigned char>> bytes = ParseHex(text, text.size() / 2);
    FUZZ_CHECK(bytes.has_value() == (text.size() % 2 == 0 && AllOf(text, IsHex)));
    if (bytes) {
        FUZZ_CHECK(FormatHex(*bytes) == Lower(text));
    }

    const std::optional<Signature> signature = ParseSignatureComment(text);
    const bool signatureShape =
        text.size() == kSignatureCommentLength && text.starts_with(kSignaturePrefix);
    const std::string_view digits =
        signatureShape ? text.substr(kSignaturePrefix.size()) : std::string_view();
    if (signatureShape && AllOf(digits, IsLowerHex)) {
        FUZZ_CHECK(signature.has_value());
    }
    if (signature) {
        FUZZ_CHECK(signatureShape && AllOf(digits, IsHex));
        FUZZ_CHECK(FormatSignatureComment(*signature) ==
                   std::string(kSignaturePrefix) + Lower(digits));
    }

    std::string_view line = text;
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
    }
    const bool secretForm = line.starts_with(kSecretKeyPrefix) &&
                            line.size() == kSecretKeyPrefix.size() + 64 &&
                            AllOf(line.substr(kSecretKeyPrefix.size()), IsHex);
    const std::optional<SecretKey> secret = ParseSecretKeyFile(text);
    FUZZ_CHECK(secret.has_value() == secretForm);
    if (secret) {
        const std::string written = FormatSecretKeyFile(*secret);
        FUZZ_CHECK(written == Lower(line) + "\n");
        FUZZ_CHECK(ParseSecretKeyFile(written) == secret);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckParsers(std::string_view(reinterpret_cast<const char*>(data), size));

    if (size >= 96) {
        const TestPackage& package = Signed();
        PublicKey key;
        Signature signature;
        std::memcpy(key.data(), data, key.size());
        std::memcpy(signature.data(), data + 32, signature.size());
        FUZZ_CHECK(Verifies(package.key, signature) == (signature == package.signature));
        FUZZ_CHECK(Verifies(key, package.signature) == (key == package.key));
    }
    return 0;
}
