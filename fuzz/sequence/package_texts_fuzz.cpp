// Fuzz target: the text forms of the package's keys, releases and signature,
// and the signature check with hostile signature and key bytes. The whole
// input is offered to each parser, whose acceptance is stated exactly here: a
// public key is 64 hex digits of either case, but not those of a key that the
// crypto library cannot take (SmallY); a release is 1 to 4 runs of decimal
// digits joined by dots, each worth at most 65535; a signature comment is the
// prefix, a release of four parts without leading zeros, a blank and 128 hex
// digits (the lower-case form is the one written and must be accepted); a
// secret key file is its prefix and 64 hex digits, with one line end or none.
// Whatever is accepted must come back unchanged (up to the case of the digits,
// the line end and a release's missing parts and leading zeros) from the
// matching Format function.
//
// The first 96 input bytes, when there are as many, are also taken as a
// public key and a signature for a small package signed with a test key: the
// check must raise a PackageError for every key or signature but the right
// ones, never crash, and accept the right pair.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "fuzz_check.h"
#include "hex_text.h"
#include "package_error.h"
#include "package_signature.h"
#include "package_signing.h"
#include "release_number.h"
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

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The text split at every dot.
std::vector<std::string_view> Parts(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
        if (dot == std::string_view::npos) {
            return parts;
        }
        start = dot + 1;
    }
}

// The value of a run of digits, or 65536 for any larger one.
std::uint32_t Value(std::string_view digits) {
    std::uint32_t value = 0;
    for (char c : digits) {
        value = std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(c - '0'), 65536);
    }
    return value;
}

bool ReleaseForm(std::string_view text) {
    const std::vector<std::string_view> parts = Parts(text);
    if (parts.size() > 4) {
        return false;
    }
    for (std::string_view part : parts) {
        if (part.empty() || !AllOf(part, IsDigit) || Value(part) > 65535) {
            return false;
        }
    }
    return true;
}

// The one text a release is written in inside a signature: four parts, no
// leading zeros.
bool WrittenReleaseForm(std::string_view text) {
    const std::vector<std::string_view> parts = Parts(text);
    if (parts.size() != 4 || !ReleaseForm(text)) {
        return false;
    }
    for (std::string_view part : parts) {
        if (part.size() > 1 && part[0] == '0') {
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

constexpr ReleaseNumber kTestRelease{{1, 2, 3, 4}};

struct TestPackage {
    PublicKey key{};
    Signature signature{};
};

// Signed once per process with a fixed test seed (not the publisher's key).
const TestPackage& Signed() {
    static const TestPackage package = [] {
        TestPackage made;
        SecretKey secret;
        for (std::size_t i = 0; i < secret.size(); ++i) {
            secret.data()[i] = static_cast<unsigned char>(i);
        }
        made.key = PublicKeyOf(secret);
        const std::string bytes =
            PackageWithSignature(FormatSignatureComment({kTestRelease, Signature{}}));
        MemorySource source(bytes);
        made.signature = SignDigest(secret, DigestPackage(source, bytes.size() - kSignatureDigits));
        return made;
    }();
    return package;
}

bool Verifies(const PublicKey& key, const Signature& signature) {
    const std::string bytes =
        PackageWithSignature(FormatSignatureComment({kTestRelease, signature}));
    MemorySource source(bytes);
    try {
        FUZZ_CHECK(VerifyPackageSignature(source, FindEndRecord(source), FormatHex(key)) ==
                   kTestRelease);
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

    const std::optional<ReleaseNumber> release = ParseRelease(text);
    FUZZ_CHECK(release.has_value() == ReleaseForm(text));
    if (release) {
        const std::vector<std::string_view> parts = Parts(text);
        for (std::size_t i = 0; i < release->parts.size(); ++i) {
            FUZZ_CHECK(release->parts[i] == (i < parts.size() ? Value(parts[i]) : 0));
        }
        const std::string written = FormatRelease(*release);
        FUZZ_CHECK(WrittenReleaseForm(written) && ParseRelease(written) == release);
    }

    const std::optional<SignatureComment> comment = ParseSignatureComment(text);
    const bool commentShape = text.starts_with(kSignaturePrefix) &&
                              text.size() >= kSignaturePrefix.size() + 1 + kSignatureDigits &&
                              text[text.size() - kSignatureDigits - 1] == ' ';
    const std::string_view releaseText =
        commentShape ? text.substr(kSignaturePrefix.size(),
                                   text.size() - kSignaturePrefix.size() - 1 - kSignatureDigits)
                     : std::string_view();
    const std::string_view digits =
        commentShape ? text.substr(text.size() - kSignatureDigits) : std::string_view();
    const bool written = commentShape && WrittenReleaseForm(releaseText);
    if (written && AllOf(digits, IsLowerHex)) {
        FUZZ_CHECK(comment.has_value());
    }
    if (comment) {
        FUZZ_CHECK(written && AllOf(digits, IsHex));
        FUZZ_CHECK(comment->release == ParseRelease(releaseText));
        FUZZ_CHECK(FormatSignatureComment(*comment) ==
                   std::string(kSignaturePrefix) + std::string(releaseText) + " " + Lower(digits));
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
        const std::string written(FormatSecretKeyFile(*secret).View());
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
