// The package signature: its text form, the keys' forms, the crypto against
// a published Ed25519 test vector, and what a signature covers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "hex_text.h"
#include "package_error.h"
#include "package_signature.h"
#include "package_signing.h"
#include "signed_test_packages.h"
#include "zip_test_writer.h"

namespace arvendel::sequence::tests {
namespace {

using testing::HasSubstr;
using testsupport::ZipLayout;

// N is both the size of the array and the length handed to ParseHex, so FromHex<32> goes with 64
// digits and FromHex<64> with 128. The copy has no bound of its own: it relies on ParseHex giving
// no more than N bytes. Digits that ParseHex gives no value for end the test at value().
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
// Belongs to kVectorSecret. It also serves further down as the well-formed key from which
// malformed ones are cut.
constexpr std::string_view kVectorPublic =
    "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf";
// The 64 bytes of the digest, not the text "abc". They are used twice: as the input to SignDigest,
// and as the result DigestPackage must give for those three letters.
constexpr std::string_view kVectorMessage =
    "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
    "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
// 128 digits for the 64 bytes of a signature, in the lower case that FormatHex writes, because the
// test compares text and not bytes.
constexpr std::string_view kVectorSignature =
    "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b589"
    "09351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17ad9bef1177331a704";

// "valid", or why the check refused the package.
std::string Verify(const std::string& package, const std::string& key = PublisherKeyHex()) {
    MemorySource source(package);
    try {
        // The end record is looked up inside the try as well, so a package whose end record is
        // refused also comes back as a reason. An exception of another type is not caught and
        // fails the calling test.
        VerifyPackageSignature(source, FindEndRecord(source), key);
        return "valid";
    } catch (const PackageError& error) {
        return error.what();
    }
}

// An exact comparison works because Ed25519 signing uses no random input: the same secret and
// digest give the same 64 bytes each time.
TEST(PackageSignatureTest, MatchesThePublishedTestVector) {
    const SecretKey secret(FromHex<32>(kVectorSecret));
    EXPECT_EQ(FormatHex(PublicKeyOf(secret)), kVectorPublic);
    EXPECT_EQ(FormatHex(SignDigest(secret, FromHex<64>(kVectorMessage))), kVectorSignature);
}

// Ties the digest to the vector above: what DigestPackage computes over a prefix is the very
// message that SignDigest signs.
TEST(PackageSignatureTest, DigestCoversTheSignedPrefix) {
    // The digest of "abc" as the signed part of a longer file.
    const std::string bytes = "abcdef";
    MemorySource source(bytes);
    // The length 3 stops before "def". Were the rest hashed too, the result could not match the
    // digest of "abc".
    EXPECT_EQ(FormatHex(DigestPackage(source, 3)), kVectorMessage);
}

// The comment of a signed package, and the release its check gives.
struct SignedComment {
    std::string comment;
    // Taken from what the check returns, not from the release asked for, so comparing the two
    // shows that the number survives the trip through the comment.
    ReleaseNumber release;
};

// Signs, finds the end record and checks against that same record, so the comment returned is the
// one that was verified. A refused signature throws out of here and fails the test.
SignedComment SignAndCheck(const std::string& archive, const ReleaseNumber& release) {
    const std::string package = Signed(archive, PublisherSecretKey(), release);
    MemorySource source(package);
    const EndRecord record = FindEndRecord(source);
    return {record.comment, VerifyPackageSignature(source, record, PublisherKeyHex())};
}

TEST(PackageSignatureTest, SignedPackageCarriesTheTextFormAndItsRelease) {
    const std::string archive = testsupport::ZipTestWriter().AddFile("a", "b").Build();
    for (const auto& [release, text] : std::vector<std::pair<ReleaseNumber, std::string>>{
             {{{1, 0, 0, 0}}, "1.0.0.0"},
             {{{2, 1, 0, 0}}, "2.1.0.0"},
             {{{0, 0, 0, 0}}, "0.0.0.0"},
             {{{65535, 65535, 65535, 65535}}, "65535.65535.65535.65535"}}) {
        const SignedComment signedComment = SignAndCheck(archive, release);
        const std::string& comment = signedComment.comment;
        EXPECT_THAT(comment,
                    testing::StartsWith("arvendel-signature ed25519 release " + text + " "));
        EXPECT_EQ(comment.size(), kSignaturePrefix.size() + text.size() + 1 + kSignatureDigits);
        // The search starts at the first signature digit, so npos means that the whole tail is
        // lower-case hex. The parser is more lenient and takes upper case too.
        EXPECT_EQ(comment.find_first_not_of("0123456789abcdef", comment.size() - kSignatureDigits),
                  std::string::npos);
        EXPECT_EQ(signedComment.release, release) << text;
    }
}

// Comparing whole packages works because signing is deterministic and the calls without a key or
// release share the same defaults. A leftover of the earlier comment, or a second one appended to
// it, would make the packages differ.
TEST(PackageSignatureTest, SigningAgainReplacesTheOldSignature) {
    const std::string package = Signed(testsupport::ZipTestWriter().AddFile("a", "b").Build());
    EXPECT_EQ(Signed(package), package);
    EXPECT_EQ(Signed(Signed(package, StrangerSecretKey())), package);
    // A release of another length changes the comment's length field too.
    EXPECT_EQ(Signed(Signed(package, PublisherSecretKey(), {{65535, 65535, 65535, 65535}})),
              package);
}

TEST(PackageSignatureTest, SigningRefusesWhatIsNoReadableArchive) {
    ZipLayout layout;
    std::string damaged = testsupport::ZipTestWriter().AddFile("a", "b").Build(&layout);
    // Overwrites the first byte of the first central directory header, the P of its PK mark. The
    // end record stays intact, so finding that record is not enough: signing has to look at the
    // directory as well.
    damaged[layout.centralDirectoryOffset] = 'X';
    for (const std::string& archive : {damaged, std::string("no archive at all")}) {
        std::string copy = archive;
        EXPECT_THROW(Signed(copy), PackageError);
    }
}

TEST(PackageSignatureTest, FormsAreCheckedExactly) {
    const std::string digits(kSignatureDigits, '0');
    const std::string good = FormatSignatureComment({{{1, 2, 3, 4}}, Signature{}});
    EXPECT_EQ(good, "arvendel-signature ed25519 release 1.2.3.4 " + digits);
    const auto parsed = ParseSignatureComment(good);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->release, (ReleaseNumber{{1, 2, 3, 4}}));
    EXPECT_EQ(parsed->signature, Signature{});
    // Upper-case digits are accepted on reading, although FormatSignatureComment and Signed write
    // lower case.
    EXPECT_TRUE(ParseSignatureComment(std::string(kSignaturePrefix) + "1.2.3.4 " +
                                      std::string(kSignatureDigits, 'A')));
    // Despite its name this holds no number: it is the fixed text up to and including the space
    // after the word "release". Each entry below adds its own number and separator.
    const std::string release = std::string(kSignaturePrefix);
    // Some entries keep the exact length of a good comment: the one ending in "g", the one with a
    // space for its first letter, and the one where a newline stands for the last digit. A length
    // check alone would let them through.
    for (const std::string& bad : {
             std::string(),
             good.substr(1),
             good + "0",
             good.substr(0, good.size() - 1) + "g",
             " " + good.substr(1),
             release + "1.2.3.4 " + digits.substr(1) + "\n",
             // the form without a release
             "arvendel-signature ed25519 " + digits,
             "arvendel-signature ed448 release 1.2.3.4 " + digits,
             // the release only in its one written form
             release + "1.2.3 " + digits,
             release + "1 " + digits,
             release + "01.2.3.4 " + digits,
             release + "1.2.3.4.5 " + digits,
             release + "1.2.3.65536 " + digits,
             release + "1..3.4 " + digits,
             release + " " + digits,
             release + digits,
             release + "1.2.3.4  " + digits,
             release + "1.2.3.4" + digits,
             release + "1.2.3.4\t" + digits,
         }) {
        EXPECT_FALSE(ParseSignatureComment(bad)) << bad;
    }
    EXPECT_TRUE(ParsePublicKey(kVectorPublic));
    // The key is stored little-endian, so the last digits are the highest bits of y and the top
    // bit of the last byte is the sign. That is why a key ending in 00000080 still counts as
    // having a clear top.
    for (const std::string& bad :
         {std::string(), std::string(kVectorPublic.substr(1)), std::string(kVectorPublic) + "0",
          " " + std::string(63, '0'), std::string(63, '0') + "x",
          // a y coordinate with its top 32 bits clear, with and without the sign bit
          std::string("0102030405060708091011121314151617181920212223240000000000000000"),
          std::string("0102030405060708091011121314151617181920212223242526272800000080")}) {
        EXPECT_FALSE(ParsePublicKey(bad)) << bad;
    }
    const SecretKey secret(FromHex<32>(kVectorSecret));
    // Copied into a string of its own because the formatted object is a temporary that is gone at
    // the end of this statement, while the text is used down to the last check.
    const std::string file(FormatSecretKeyFile(secret).View());
    EXPECT_EQ(file, "arvendel-secret-key ed25519 " + std::string(kVectorSecret) + "\n");
    EXPECT_EQ(ParseSecretKeyFile(file), secret);
    // Cuts the newline off and puts a carriage return and newline in its place: a key file saved
    // with Windows line ends must give the same secret.
    EXPECT_EQ(ParseSecretKeyFile(file.substr(0, file.size() - 1) + "\r\n"), secret);
    // The form needs its leading words, so bare digits are refused even when they are the right
    // secret. One line end is accepted, a second one is not.
    for (const std::string& bad : {std::string(), std::string(kVectorSecret), file + "\n",
                                   file.substr(1), std::string(kVectorPublic) + "\n"}) {
        EXPECT_FALSE(ParseSecretKeyFile(bad)) << bad;
    }
}

TEST(PackageSignatureTest, VerifyRefusesWithAReason) {
    const std::string package = Signed(testsupport::ZipTestWriter().AddFile("a", "b").Build());
    EXPECT_EQ(Verify(package, PublisherKeyHex()), "valid");
    // A well-formed key that simply is not the signer's: the refusal must come from the signature
    // check, not from the form of the key.
    EXPECT_THAT(Verify(package, FormatHex(PublicKeyOf(StrangerSecretKey()))),
                HasSubstr("does not verify"));
    EXPECT_THAT(Verify(package, "1234"), HasSubstr("not 64 hex digits"));
    EXPECT_THAT(Verify(testsupport::ZipTestWriter().Build(), PublisherKeyHex()),
                HasSubstr("no signature"));
    // Every byte before the digits counts, the comment-length field and the
    // release included.
    for (std::size_t offset = 0; offset < package.size() - kSignatureDigits; ++offset) {
        std::string changed = package;
        changed[offset] = static_cast<char>(changed[offset] ^ 0x01);
        EXPECT_NE(Verify(changed, PublisherKeyHex()), "valid") << offset;
    }
    std::string changedSignature = package;
    // Swaps the last digit for another valid one, so the comment still parses and the
    // cryptographic check has to refuse it.
    changedSignature[package.size() - 1] = changedSignature.back() == '0' ? '1' : '0';
    EXPECT_THAT(Verify(changedSignature, PublisherKeyHex()), HasSubstr("does not verify"));
}

TEST(PackageSignatureTest, ChangingTheReleaseBreaksTheSignature) {
    const std::string archive = testsupport::ZipTestWriter().AddFile("a", "b").Build();
    const std::string package = Signed(archive, PublisherSecretKey(), {{1, 0, 0, 0}});
    ASSERT_EQ(Verify(package), "valid");
    // Counts back from the end of the package: 128 digits, one space, then the 7 characters of the
    // release. The assertion below stops the test if the layout ever moves, before the edits hit
    // other bytes.
    const std::size_t releaseAt = package.size() - kSignatureDigits - 1 - std::strlen("1.0.0.0");
    ASSERT_EQ(package.substr(releaseAt, 7), "1.0.0.0");
    // The same length: only the signature can tell.
    for (const char* other : {"2.0.0.0", "1.0.0.1", "0.0.0.9"}) {
        std::string changed = package;
        changed.replace(releaseAt, 7, other);
        EXPECT_THAT(Verify(changed), HasSubstr("does not verify")) << other;
    }
    // Another length, with the comment's length field made to fit.
    std::string longer = package;
    longer.replace(releaseAt, 7, "10.0.0.0");
    // In a zip the two bytes right before the comment hold its length, and the comment begins with
    // the prefix, so stepping back over the prefix and two more bytes lands on the field.
    const std::size_t lengthField = releaseAt - kSignaturePrefix.size() - 2;
    const std::size_t commentLength = longer.size() - lengthField - 2;
    longer[lengthField] = static_cast<char>(commentLength & 0xFF);
    longer[lengthField + 1] = static_cast<char>(commentLength >> 8);
    EXPECT_THAT(Verify(longer), HasSubstr("does not verify"));
}

}  // namespace
}  // namespace arvendel::sequence::tests
