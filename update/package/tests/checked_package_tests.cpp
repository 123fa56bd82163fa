// Opening and checking a package: each check refuses what it must, in order,
// and the central directory reads the same from the package's end alone.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "checked_package.h"
#include "hex_text.h"
#include "package_error.h"
#include "package_signature.h"
#include "package_signing.h"
#include "signed_test_packages.h"
#include "zip_test_writer.h"

namespace arvendel::sequence::tests {
namespace {

using testing::HasSubstr;
using testsupport::ZipEndOverrides;
using testsupport::ZipLayout;
using testsupport::ZipTestWriter;

std::string TwoFiles() {
    return ZipTestWriter().AddFile("Arvendel.exe", "program").AddFile("readme.txt", "text").Build();
}

// `archive` signed as it is, without the signing tool's own check of its
// central directory: what a hostile signer could publish.
std::string SignedAsIs(const std::string& archive, const ReleaseNumber& release) {
    const std::string text = SignedCommentText(release);
    std::string package = archive;
    // The digest covers everything up to the signature's digits, so the comment's final length,
    // digits included, has to stand in the end record before signing. The archive must come
    // without a comment: its last two bytes are then the record's length field, low byte first.
    const std::size_t commentLength = text.size() + kSignatureDigits;
    package[package.size() - 2] = static_cast<char>(commentLength & 0xFF);
    package[package.size() - 1] = static_cast<char>(commentLength >> 8);
    package += text;
    // The digest is taken while the package still ends with the signed text; the digits are
    // appended only after SignDigest has returned.
    MemorySource source(package);
    package += FormatHex(SignDigest(PublisherSecretKey(), DigestPackage(source, package.size())));
    return package;
}

// One package that must be refused. `failing` is the check that OpenCheckedPackage should report
// as running at the moment it throws.
struct CheckCase {
    std::string name;
    std::string package;
    ReleaseRules rules;
    PackageCheck failing;
    std::string text;  // a part of the refusal's text
};

TEST(CheckedPackageTest, EachCheckRefusesInItsTurn) {
    const ReleaseNumber release{{2, 0, 0, 0}};
    const std::string good = Signed(TwoFiles(), PublisherSecretKey(), release);
    // One entry, but the record claims two: the signature holds, the central
    // directory does not.
    ZipEndOverrides twoEntries;
    twoEntries.entryCount = 2;
    twoEntries.entriesOnDisk = 2;
    const std::string shortDirectory =
        ZipTestWriter().AddFile("a", "b").SetEndOverrides(twoEntries).Build();
    const std::vector<CheckCase> cases{
        {"no archive", "just some bytes, no archive at all", {}, PackageCheck::EndRecord,
         "not a ZIP archive"},
        {"unsigned", TwoFiles(), {}, PackageCheck::Signature, "signature"},
        {"a stranger's", Signed(TwoFiles(), StrangerSecretKey(), release), {},
         PackageCheck::Signature, "signature"},
        {"older than installed", good, {ReleaseNumber{{2, 0, 0, 1}}, std::nullopt},
         PackageCheck::Release, "the package holds release 2.0.0.0, older than the installed 2.0.0.1"},
        {"stepped back from", good, {ReleaseNumber{{1, 0, 0, 0}}, release}, PackageCheck::Release,
         "the package holds release 2.0.0.0, which the user stepped back from"},
        {"damaged directory", SignedAsIs(shortDirectory, release), {},
         PackageCheck::CentralDirectory, "the central directory is truncated"},
    };
    for (const CheckCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        MemorySource source(testCase.package);
        // Starts at the last check, so if the call never set it, every case but the damaged
        // directory's would fail.
        PackageCheck running = PackageCheck::CentralDirectory;
        try {
            OpenCheckedPackage(source, PublisherKeyHex(), testCase.rules, &running);
            // Records the failure and goes on, so one wrongly accepted package does not hide the
            // cases after it.
            ADD_FAILURE() << "accepted";
        } catch (const PackageError& error) {
            EXPECT_EQ(running, testCase.failing);
            EXPECT_THAT(error.what(), HasSubstr(testCase.text));
        }
    }
}

// Gives each package to the signature check directly and to the whole opening, and wants the same
// text from both. The three packages have no signature, another key's signature, and bytes after
// the signature.
TEST(CheckedPackageTest, TheSignatureCheckKeepsItsOwnTexts) {
    const std::vector<std::string> packages{
        TwoFiles(), Signed(TwoFiles(), StrangerSecretKey()),
        Signed(TwoFiles()) + "trailing"};
    for (const std::string& package : packages) {
        MemorySource source(package);
        std::string direct;
        try {
            // FindEndRecord stands inside the try too, so a refusal by either call gives the text
            // to compare. If neither threw, `direct` would stay empty and the comparison below
            // would fail.
            VerifyPackageSignature(source, FindEndRecord(source), PublisherKeyHex());
        } catch (const PackageError& error) {
            direct = error.what();
        }
        try {
            OpenCheckedPackage(source, PublisherKeyHex());
            ADD_FAILURE() << "accepted";
        } catch (const PackageError& error) {
            EXPECT_EQ(error.what(), direct);
        }
    }
}

TEST(CheckedPackageTest, ASoundPackageGivesItsReleaseAndEntries) {
    const ReleaseNumber release{{2, 1, 0, 0}};
    const std::string package = Signed(TwoFiles(), PublisherSecretKey(), release);
    // The rules let in the installed release itself, and one below the one
    // stepped back from.
    const std::vector<ReleaseRules> allowing{
        {},
        {release, std::nullopt},
        {ReleaseNumber{{2, 0, 0, 0}}, ReleaseNumber{{2, 2, 0, 0}}},
        {std::nullopt, ReleaseNumber{{2, 1, 0, 1}}},
    };
    for (const ReleaseRules& rules : allowing) {
        MemorySource source(package);
        // Starts at the first check and must have reached the last one when the call returns.
        PackageCheck running = PackageCheck::EndRecord;
        const CheckedPackage checked = OpenCheckedPackage(source, PublisherKeyHex(), rules, &running);
        EXPECT_EQ(checked.release, release);
        EXPECT_EQ(running, PackageCheck::CentralDirectory);
        ASSERT_EQ(checked.archive.EntryCount(), 2u);
        EXPECT_EQ(checked.archive.Entry(1).name, "readme.txt");
        // The comment has to end exactly at the package's last byte, with nothing behind the
        // signature.
        EXPECT_EQ(checked.endRecord.commentOffset + checked.endRecord.comment.size(), package.size());
    }
}

TEST(CheckedPackageTest, ARefusedReleaseSaysWhichRuleRefusedIt) {
    const ReleaseNumber release{{1, 5, 0, 0}};
    try {
        CheckRelease(release, {ReleaseNumber{{1, 6, 0, 0}}, release});
        FAIL() << "allowed";
    } catch (const ReleaseRefused& refused) {
        // Older comes first: it holds whatever was stepped back from.
        EXPECT_EQ(refused.Refusal(), ReleaseRefusal::Older);
        EXPECT_EQ(refused.Release(), release);
        EXPECT_EQ(refused.Rule(), (ReleaseNumber{{1, 6, 0, 0}}));
    }
    try {
        // With no installed release only the stepped-back rule can refuse, and Rule() then gives
        // that rule's release.
        CheckRelease(release, {std::nullopt, release});
        FAIL() << "allowed";
    } catch (const ReleaseRefused& refused) {
        EXPECT_EQ(refused.Refusal(), ReleaseRefusal::SteppedBack);
        EXPECT_EQ(refused.Rule(), release);
    }
}

// A package larger than the end record's search, so that its end is a part.
std::string LargePackage(ZipLayout* layout) {
    // Three times the search size, and stored below so that compression cannot shrink it: the
    // package is sure to be longer than the stretch searched for the end record.
    std::string data(3 * kEndRecordSearchSize, '\0');
    for (std::size_t index = 0; index < data.size(); ++index) {
        // A pattern computed from the index, so each run builds the same bytes.
        data[index] = static_cast<char>((index * 7919) >> 5);
    }
    ZipTestWriter writer;
    writer.AddFile("big.bin", data, testsupport::ZipMethod::Stored);
    for (int index = 0; index < 50; ++index) {
        // The fill letter runs from a to z and starts again: file 26 holds a's like file 0.
        writer.AddFile("files/file" + std::to_string(index) + ".txt", std::string(100, 'a' + index % 26));
    }
    writer.AddDirectory("files/empty/");
    return Signed(writer.Build(layout));
}

// Compares the fields that locate, size and check an entry. A failed ASSERT returns from this
// helper alone; the calling test goes on.
void ExpectSameEntries(const std::vector<ZipEntry>& entries, const ZipArchive& archive) {
    ASSERT_EQ(entries.size(), archive.EntryCount());
    for (std::size_t index = 0; index < entries.size(); ++index) {
        const ZipEntry& expected = archive.Entry(index);
        EXPECT_EQ(entries[index].name, expected.name);
        EXPECT_EQ(entries[index].localHeaderOffset, expected.localHeaderOffset);
        EXPECT_EQ(entries[index].compressedSize, expected.compressedSize);
        EXPECT_EQ(entries[index].uncompressedSize, expected.uncompressedSize);
        EXPECT_EQ(entries[index].method, expected.method);
        EXPECT_EQ(entries[index].crc32, expected.crc32);
    }
}

TEST(PackageTailTest, TheEndAloneGivesTheWholeCentralDirectory) {
    ZipLayout layout;
    const std::string package = LargePackage(&layout);
    MemorySource whole(package);
    const CheckedPackage checked = OpenCheckedPackage(whole, PublisherKeyHex());
    // The lower of two offsets, because the tail must hold the central directory and also the full
    // stretch searched for the end record, whichever begins first.
    const std::uint64_t start =
        std::min<std::uint64_t>(layout.centralDirectoryOffset, package.size() - kEndRecordSearchSize);
    // At 0 the tail would be the whole package, and the test would show nothing about reading a
    // part.
    ASSERT_GT(start, 0u);

    // The tail gets its bytes and the whole package's size; its offset follows as that size less
    // its own length, which is start.
    PackageTail tail(package.substr(start), package.size());
    EXPECT_EQ(tail.Size(), package.size());
    EXPECT_EQ(tail.Offset(), start);
    const PackageDirectory directory = ReadPackageDirectory(tail);
    EXPECT_EQ(directory.endRecord.centralDirectoryOffset, layout.centralDirectoryOffset);
    EXPECT_EQ(directory.endRecord.comment, checked.endRecord.comment);
    ExpectSameEntries(directory.entries, checked.archive);
    // The same from the whole package.
    ExpectSameEntries(ReadPackageDirectory(whole).entries, checked.archive);
}

TEST(PackageTailTest, AnEndTooShortIsAClearErrorNeverAGuess) {
    ZipLayout layout;
    const std::string package = LargePackage(&layout);
    const std::uint64_t start =
        std::min<std::uint64_t>(layout.centralDirectoryOffset, package.size() - kEndRecordSearchSize);
    // One byte short at the front, so the byte at start, needed by the directory or by the search,
    // is not there.
    PackageTail tail(package.substr(start + 1), package.size());
    EXPECT_THROW(ReadPackageDirectory(tail), PackageError);
    char byte = 0;
    // Offsets count from the package's beginning, not the tail's. start lies just before this
    // tail, start + 1 is its first byte, and package.size() is just past its last; only the middle
    // one can be read.
    EXPECT_THROW(tail.ReadAt(start, &byte, 1), PackageError);
    tail.ReadAt(start + 1, &byte, 1);
    EXPECT_EQ(byte, package[start + 1]);
    EXPECT_THROW(tail.ReadAt(package.size(), &byte, 1), PackageError);
    // A tail longer than the package it is said to end is refused at construction.
    EXPECT_THROW(PackageTail(package, package.size() - 1), PackageError);
}

// Below the search size the tail is the whole package, so its offset is 0 and the directory must
// read the same as from the package itself.
TEST(PackageTailTest, AShortPackageIsItsOwnEnd) {
    const std::string package = Signed(TwoFiles());
    ASSERT_LT(package.size(), kEndRecordSearchSize);
    PackageTail tail(package, package.size());
    MemorySource whole(package);
    ExpectSameEntries(ReadPackageDirectory(tail).entries,
                      OpenCheckedPackage(whole, PublisherKeyHex()).archive);
}

}  // namespace
}  // namespace arvendel::sequence::tests
