// The package signature: its text form, the keys' forms, the crypto against
// a published Ed25519 test vector, and what a signature covers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "hex_text.h"
#include "package_error.h"
#include "package_signature.h"
#include "package_signing.h"
#include "test_packages.h"
#include "zip_test_writer.h"

namespace arvendel::sequence::tests {
namespace {

using testing::HasSubstr;
using testsupport::ZipLayout;

// Checks the signing code from the bottom up: the raw Ed25519 operations against a known vector,
// how far the digest reaches, the text forms of signatures and keys, and last the verification of
// whole packages. A package is built in memory, signed by Signed and wrapped in a MemorySource;
// FindEndRecord locates its end record, and source and record then go together to
// VerifyPackageSignature with the public key in hex. FromHex turns the hex constants into arrays
// of a fixed size, so N has to match the number of bytes each constant holds.
template <std::size_t N>
std::array<unsigned char, N> FromHex(std::string_view digits) {
    const auto bytes = ParseHex(digits, N);
    std::array<unsigned char, N> result{};
    std::copy(bytes.value().begin(), bytes.value().end(), result.begin());
    return result;
}

// RFC 8032, 7.1, "TEST SHA(abc)": Ed25519 of the SHA-512 digest of "abc", the
// very form a package signature takes.
constexpr std::string_view kVectorSecret =
    "833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42";
constexpr std::string_view kVectorPublic =
    "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf";
// These 64 bytes serve twice: as the message to sign and as the digest expected from
// DigestPackage, which ties the two tests together.
constexpr std::string_view kVectorMessage =
    "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
    "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
constexpr std::string_view kVectorSignature =
    "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b589"
    "09351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17ad9bef1177331a704";

TEST(PackageSignatureTest, MatchesThePublishedTestVector) {
    const auto secret = FromHex<32>(kVectorSecret);
    EXPECT_EQ(FormatHex(PublicKeyOf(secret)), kVectorPublic);
    // Ed25519 is deterministic, one signature for each key and message, so the whole result can be
    // compared.
    EXPECT_EQ(FormatHex(SignDigest(secret, FromHex<64>(kVectorMessage))), kVectorSignature);
}

TEST(PackageSignatureTest, DigestCoversEverythingBeforeTheComment) {
    // The digest of "abc" as the part before an (empty) comment.
    const std::string bytes = "abc";
    MemorySource source(bytes);
    EndRecord record;
    // The digest ends at this offset. With 3 it takes in all of "abc".
    record.commentOffset = 3;
    EXPECT_EQ(FormatHex(DigestPackage(source, record)), kVectorMessage);
}

TEST(PackageSignatureTest, SignedPackageCarriesTheTextFormAsItsComment) {
    const std::string package = Signed(testsupport::ZipTestWriter().AddFile("a", "b").Build());
    MemorySource source(package);
    const EndRecord record = FindEndRecord(source);
    EXPECT_EQ(record.comment.size(), kSignatureCommentLength);
    EXPECT_THAT(record.comment, testing::StartsWith("arvendel-signature ed25519 "));
    // Signed writes lower-case digits only, although the parser takes upper case as well.
    EXPECT_EQ(record.comment.find_first_not_of("0123456789abcdef", kSignaturePrefix.size()),
              std::string::npos);
    EXPECT_NO_THROW(VerifyPackageSignature(source, record, PublisherKeyHex()));
    // Signing again gives the same package: the old signature is replaced.
    EXPECT_EQ(Signed(package), package);
    // A stranger's signature leaves no trace, because the digest stops before the comment and the
    // same key then gives the same signature.
    EXPECT_EQ(Signed(Signed(package, StrangerSecretKey())), package);
}

TEST(PackageSignatureTest, SigningRefusesWhatIsNoReadableArchive) {
    ZipLayout layout;
    std::string damaged = testsupport::ZipTestWriter().AddFile("a", "b").Build(&layout);
    // Spoils the first byte of the central directory's first header. The end record stays intact
    // and still points there.
    damaged[layout.centralDirectoryOffset] = 'X';
    for (const std::string& archive : {damaged, std::string("no archive at all")}) {
        std::string copy = archive;
        EXPECT_THROW(Signed(copy), PackageError);
    }
}

TEST(PackageSignatureTest, FormsAreCheckedExactly) {
    const std::string good = FormatSignatureComment(Signature{});
    EXPECT_TRUE(ParseSignatureComment(good));
    // 128 digits are the 64 bytes of an Ed25519 signature.
    EXPECT_TRUE(ParseSignatureComment(std::string(kSignaturePrefix) + std::string(128, 'A')));
    // Several of these keep the right total length, so a length check alone would let them
    // through. "ed448" is two characters shorter than "ed25519", which 130 digits instead of 128
    // make up for; the last one has a line end in place of its final digit.
    for (const std::string& bad :
         {std::string(), good.substr(1), good + "0", good.substr(0, good.size() - 1) + "g",
          "arvendel-signature ed448 " + std::string(130, '0'), " " + good.substr(1),
          std::string(kSignaturePrefix) + std::string(127, '0') + "\n"}) {
        EXPECT_FALSE(ParseSignatureComment(bad)) << bad;
    }
    EXPECT_TRUE(ParsePublicKey(kVectorPublic));
    // The first five fail on length or digits (0, 63 and 65 characters, then 64 with a space or an
    // "x"). The last two are 64 proper digits and are refused for their value: y is stored
    // little-endian, so its top bits are in the final digits.
    for (const std::string& bad :
         {std::string(), std::string(kVectorPublic.substr(1)), std::string(kVectorPublic) + "0",
          " " + std::string(63, '0'), std::string(63, '0') + "x",
          // a y coordinate with its top 32 bits clear, with and without the sign bit
          std::string("0102030405060708091011121314151617181920212223240000000000000000"),
          std::string("0102030405060708091011121314151617181920212223242526272800000080")}) {
        EXPECT_FALSE(ParsePublicKey(bad)) << bad;
    }
    const SecretKey secret = FromHex<32>(kVectorSecret);
    const std::string file = FormatSecretKeyFile(secret);
    EXPECT_EQ(file, "arvendel-secret-key ed25519 " + std::string(kVectorSecret) + "\n");
    EXPECT_EQ(ParseSecretKeyFile(file), secret);
    // The file may end in LF or CRLF, but in one line end only: file + "\n" is refused below.
    EXPECT_EQ(ParseSecretKeyFile(file.substr(0, file.size() - 1) + "\r\n"), secret);
    for (const std::string& bad : {std::string(), std::string(kVectorSecret), file + "\n",
                                   file.substr(1), std::string(kVectorPublic) + "\n"}) {
        EXPECT_FALSE(ParseSecretKeyFile(bad)) << bad;
    }
}

TEST(PackageSignatureTest, VerifyRefusesWithAReason) {
    const std::string package = Signed(testsupport::ZipTestWriter().AddFile("a", "b").Build());
    // Gives "valid" or the error's message. FindEndRecord runs inside the try, so a damaged end
    // record counts as a refusal too, while an exception of another type escapes and fails the
    // test.
    const auto verify = [](const std::string& bytes, const std::string& key) {
        MemorySource source(bytes);
        try {
            VerifyPackageSignature(source, FindEndRecord(source), key);
            return std::string("valid");
        } catch (const PackageError& error) {
            return std::string(error.what());
        }
    };
    EXPECT_EQ(verify(package, PublisherKeyHex()), "valid");
    EXPECT_THAT(verify(package, FormatHex(PublicKeyOf(StrangerSecretKey()))),
                HasSubstr("does not verify"));
    EXPECT_THAT(verify(package, "1234"), HasSubstr("not 64 hex digits"));
    EXPECT_THAT(verify(testsupport::ZipTestWriter().Build(), PublisherKeyHex()),
                HasSubstr("no signature"));
    // Every byte before the comment counts, the comment-length field included.
    for (std::size_t offset = 0; offset < package.size() - kSignatureCommentLength; ++offset) {
        std::string changed = package;
        // Flipping one bit always gives a different byte. The signature text stays as it was, so
        // it no longer fits the bytes before it.
        changed[offset] = static_cast<char>(changed[offset] ^ 0x01);
        EXPECT_NE(verify(changed, PublisherKeyHex()), "valid") << offset;
    }
    std::string changedSignature = package;
    // The new last character is still a hex digit, so the comment parses and the refusal has to
    // come from the cryptographic check.
    changedSignature[package.size() - 1] = changedSignature.back() == '0' ? '1' : '0';
    EXPECT_THAT(verify(changedSignature, PublisherKeyHex()), HasSubstr("does not verify"));
}

}  // namespace
}  // namespace arvendel::sequence::tests
