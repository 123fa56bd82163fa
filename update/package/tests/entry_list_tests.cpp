// The signed entry list: its one text form, read back as written; every
// malformed or tampered list refused with its reason; the list's entry found
// through the directory and checked from its own bytes; and the signing that
// puts it into a package in place of an older one.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "checked_package.h"
#include "entry_list.h"
#include "entry_list_signing.h"
#include "hex_text.h"
#include "package_error.h"
#include "package_signature.h"
#include "signed_test_packages.h"
#include "zip_end_record.h"
#include "zip_reader.h"
#include "zip_test_writer.h"

namespace arvendel::sequence::tests {
namespace {

using ::testing::HasSubstr;
using testsupport::ZipMethod;
using testsupport::ZipTestEntry;
using testsupport::ZipTestWriter;

constexpr ReleaseNumber kRelease{{2, 1, 0, 7}};

// An archive of every kind of entry the list describes: stored and
// deflated files, an empty one, folders by name and by Unix mode, a UTF-8
// name, and names with blanks, percent signs and control bytes.
std::string VariedArchive() {
    // Tests reach these eight entries by index, so their order matters: 0 is readme.txt, 3 the
    // folder by name, 4 the folder by mode, 5 the Unix file, 6 the UTF-8 name and 7 the name with
    // a percent sign and a tab. A new entry belongs at the end, and the counts of 8 and 9 in the
    // tests change with it.
    ZipTestWriter writer;
    writer.AddFile("readme.txt", "hello\n", ZipMethod::Stored);
    writer.AddFile("bin/numbers.txt", std::string(5000, '7'));
    writer.AddFile("empty.txt", "", ZipMethod::Stored);
    writer.AddDirectory("data/");
    ZipTestEntry unixFolder;
    unixFolder.name = "tools";
    unixFolder.hostSystem = kHostUnix;
    // A Unix host keeps the file mode in the upper 16 bits. Octal 0040000 is the folder type and
    // 0755 the permissions; as the name has no closing slash, the mode alone makes this a folder.
    unixFolder.externalAttributes = 0040755u << 16;
    writer.Add(unixFolder);
    ZipTestEntry unixFile;
    unixFile.name = "tools/run";
    unixFile.data = "#!/bin/sh\n";
    unixFile.hostSystem = kHostUnix;
    // Octal 0100000 is the type of a regular file, the counterpart to the folder above.
    unixFile.externalAttributes = 0100755u << 16;
    writer.Add(unixFile);
    ZipTestEntry utf8;
    // C3 A9 is the UTF-8 form of one accented letter. The blank after \xA9 also ends the escape,
    // which would otherwise take in any hex digits that follow.
    utf8.name = "caf\xC3\xA9 menu.txt";
    utf8.data = "menu";
    utf8.flags = kFlagUtf8Name;
    writer.Add(utf8);
    writer.AddFile("100% sure\t.txt", "sure", ZipMethod::Stored);
    return writer.Build();
}

// A package with its end record and directory entries copied out, so that tests can use them after
// the source and the archive that read them are gone.
struct ReadBack {
    std::string package;
    std::vector<ZipEntry> directory;
    EndRecord record;
};

ReadBack Open(std::string package) {
    ReadBack result;
    result.package = std::move(package);
    MemorySource source(result.package);
    result.record = FindEndRecord(source);
    ZipArchive archive(source, result.record);
    for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
        result.directory.push_back(archive.Entry(i));
    }
    return result;
}

// The list of a package, read the way the delta path reads it.
EntryList ListOf(const ReadBack& opened, const std::string& key = PublisherKeyHex()) {
    const ZipEntry* entry = FindEntryListEntry(opened.directory);
    // A package without a list gives null, not an exception. Throwing here lets a test treat it
    // like any other refusal.
    if (entry == nullptr) {
        throw PackageError("no list");
    }
    // The range is half-open and begins at the entry's local header. Only these bytes are handed
    // on, so the check cannot lean on anything else in the package.
    const PackageRange range =
        EntryListRange(*entry, opened.directory, opened.record.centralDirectoryOffset);
    return CheckEntryListEntry(
        *entry, std::string_view(opened.package).substr(range.offset, range.end - range.offset),
        key);
}

std::string ListTextOf(const ReadBack& opened) {
    MemorySource source(opened.package);
    const ZipEntry* entry = FindEntryListEntry(opened.directory);
    const std::string bytes = ReadEntryListEntry(source, *entry);
    // The bytes begin with the local header and end with the data. The list is stored, so its text
    // is the last uncompressedSize bytes.
    return bytes.substr(bytes.size() - entry->uncompressedSize);
}

// "valid", or why the text was refused.
std::string Check(std::string_view text, const std::string& key = PublisherKeyHex()) {
    try {
        CheckEntryList(text, key);
        return "valid";
    } catch (const PackageError& error) {
        return error.what();
    }
}

// `signedPart` (a text up to the signature's digits) signed as the signing
// does it, so that only its form is wrong.
std::string SignedText(const std::string& signedPart,
                       const SecretKey& secretKey = PublisherSecretKey()) {
    // signedPart is digested whole, with the blank before the digits as its last byte. The digits
    // and the closing line end come after it and are not signed.
    MemorySource source(signedPart);
    return signedPart + FormatHex(SignDigest(secretKey, DigestPackage(source, signedPart.size()))) +
           "\n";
}

// SHA-256 of "hello\n", the six bytes of readme.txt both in the small list and in VariedArchive.
constexpr std::string_view kDigestOfHello =
    "5891b5b522d5df086d0ff0b110fbd9d21bb4fc7163af34d08286a2e846f6be03";

// A list of one file and one folder, signed as the signing tool signs it.
std::string SmallListText() {
    // The folder has size 0 and an all-zero digest because a folder's line carries neither field.
    return SignEntryList(
        {kRelease,
         {ListedEntry{"readme.txt", false, false, 6, Sha256Of("hello\n"), 0x5a21, 0x6000,
                      kHostMsDos, 0x20},
          ListedEntry{"data/", false, true, 0, {}, 0x5a21, 0x6000, kHostMsDos, 0x10}}},
        PublisherSecretKey());
}

TEST(EntryListTest, TextFormIsTheDocumentedOne) {
    const std::string text = SmallListText();
    // A file line has nine fields parted by single blanks: the word, size, digest, date, time,
    // host, attributes, character set and name. A folder line leaves out size and digest.
    const std::string expected =
        "arvendel-entry-list 1\n"
        "release 2.1.0.7\n"
        "file 6 " +
        std::string(kDigestOfHello) +
        " 5a21 6000 00 00000020 oem readme.txt\n"
        "folder 5a21 6000 00 00000010 oem data/\n"
        "signature ed25519 ";
    // Has to stop the test on a mismatch: the digits are cut from behind this text and would mean
    // nothing if it differed.
    ASSERT_EQ(text.substr(0, expected.size()), expected);
    const std::string digits = text.substr(expected.size());
    // One more than the digits, for the line end that closes the list.
    ASSERT_EQ(digits.size(), kSignatureDigits + 1);
    EXPECT_EQ(digits.back(), '\n');
    // The first character that is not a lower-case hex digit must be the line end at index
    // kSignatureDigits, which proves that all before it are such digits.
    EXPECT_EQ(digits.find_first_not_of("0123456789abcdef"), kSignatureDigits);
    EXPECT_EQ(Check(text), "valid");
}

TEST(EntryListTest, NamesAreEscapedToOneText) {
    // The blank, the percent sign and the bytes 01 and FF become %20, %25, %01 and %FF, while ~
    // and ! stay as they are. Reading the list must give back the raw bytes.
    ListedEntry entry{"a b%c\x01\xFF~!", false, false, 0, {}, 0, 0, 0, 0};
    const std::string text = SignEntryList({kRelease, {entry}}, PublisherSecretKey());
    EXPECT_THAT(text, HasSubstr(" oem a%20b%25c%01%FF~!\n"));
    EXPECT_EQ(CheckEntryList(text, PublisherKeyHex()).entries.at(0).name, entry.name);
}

TEST(EntryListTest, PackageListsEveryEntryAndReadsBack) {
    const std::string archive = VariedArchive();
    const ReadBack opened = Open(SignArchiveWithEntryList(archive, PublisherSecretKey(), kRelease));

    // The whole-file signature covers the list too.
    MemorySource source(opened.package);
    EXPECT_EQ(VerifyPackageSignature(source, opened.record, PublisherKeyHex()), kRelease);
    // The list is the last entry, stored, and the directory's last record.
    ASSERT_FALSE(opened.directory.empty());
    const ZipEntry& last = opened.directory.back();
    EXPECT_EQ(last.name, kEntryListName);
    EXPECT_EQ(last.method, kMethodStored);
    EXPECT_EQ(FindEntryListEntry(opened.directory), &last);
    // As the last entry, the list has no local header above it, so its range runs to the central
    // directory.
    EXPECT_EQ(EntryListRange(last, opened.directory, opened.record.centralDirectoryOffset).end,
              opened.record.centralDirectoryOffset);

    const EntryList list = ListOf(opened);
    EXPECT_EQ(list.release, kRelease);
    // Compared with the archive as it was before signing. The signed package's directory has one
    // entry more, the list, which does not name itself.
    MemorySource original(archive);
    ZipArchive originalArchive(original, FindEndRecord(original));
    EXPECT_EQ(list.entries, ListArchiveEntries(originalArchive));
    ASSERT_EQ(list.entries.size(), 8u);
    EXPECT_EQ(FormatHex(list.entries[0].digest), kDigestOfHello);
    EXPECT_EQ(list.entries[0].size, 6u);
    EXPECT_FALSE(list.entries[0].folder);
    EXPECT_TRUE(list.entries[3].folder);  // by its name
    EXPECT_TRUE(list.entries[4].folder);  // by its Unix mode
    EXPECT_FALSE(list.entries[5].folder);
    EXPECT_EQ(list.entries[5].externalAttributes, 0100755u << 16);
    EXPECT_EQ(list.entries[5].hostSystem, kHostUnix);
    EXPECT_TRUE(list.entries[6].utf8Name);
    EXPECT_EQ(list.entries[7].name, "100% sure\t.txt");

    // The other entries' bytes are where they were.
    EXPECT_EQ(opened.package.substr(0, opened.directory.back().localHeaderOffset),
              archive.substr(0, Open(archive).record.centralDirectoryOffset));
}

TEST(EntryListTest, SigningAgainReplacesTheList) {
    const std::string once =
        SignArchiveWithEntryList(VariedArchive(), PublisherSecretKey(), kRelease);
    const std::string twice =
        SignArchiveWithEntryList(once, StrangerSecretKey(), ReleaseNumber{{2, 1, 0, 8}});
    EXPECT_EQ(twice.size(), once.size());
    const ReadBack opened = Open(twice);
    // The eight entries and one list; a tenth record would be the old list.
    EXPECT_EQ(opened.directory.size(), 9u);
    EXPECT_EQ(ListOf(opened, FormatHex(PublicKeyOf(StrangerSecretKey()))).release,
              (ReleaseNumber{{2, 1, 0, 8}}));
    // Checked with the publisher's key, the default of ListOf, although the second signing used
    // the stranger's.
    EXPECT_THROW(ListOf(opened), PackageError);
}

TEST(EntryListTest, AListAmongOtherEntriesIsTakenOutAndTheRestMovesDown) {
    // A signed package to which another tool appended an entry, as a zip
    // program that updates an archive does.
    const ReadBack signedOnce =
        Open(SignArchiveWithEntryList(VariedArchive(), PublisherSecretKey(), kRelease));
    ZipTestWriter writer;
    writer.AddFile("first.txt", "first");
    ZipTestEntry list;
    list.name = std::string(kEntryListName);
    // A genuine list by its bytes, but it now stands second of four and names entries that this
    // archive does not hold. Signing has to drop it, not keep or extend it.
    list.data = ListTextOf(signedOnce);
    list.method = ZipMethod::Stored;
    writer.Add(list);
    // This entry and the next lie behind the old list, so their local header offsets change when
    // it is taken out. The digests compared below show that their data is still found.
    writer.AddFile("after.txt", std::string(70000, 'x'));
    writer.AddFile("later.bin", "later", ZipMethod::Stored);
    const std::string package =
        SignArchiveWithEntryList(writer.Build(), PublisherSecretKey(), kRelease);

    const ReadBack opened = Open(package);
    // first.txt, after.txt, later.bin and the new list at the end.
    ASSERT_EQ(opened.directory.size(), 4u);
    EXPECT_EQ(opened.directory.back().name, kEntryListName);
    MemorySource source(opened.package);
    ZipArchive archive(source, opened.record);
    // Four entries in the directory, three in the result: the list entry itself is passed over.
    const std::vector<ListedEntry> entries = ListArchiveEntries(archive);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].name, "after.txt");
    EXPECT_EQ(entries[1].digest, Sha256Of(std::string(70000, 'x')));
    EXPECT_EQ(entries[2].digest, Sha256Of("later"));
    EXPECT_EQ(ListOf(opened).entries, entries);
}

TEST(EntryListTest, SigningRefusesWhatItCannotListAndChangesNothing) {
    ZipTestEntry encrypted;
    encrypted.name = "secret.txt";
    encrypted.data = "x";
    encrypted.flags = kFlagEncrypted;
    ZipTestEntry damaged;
    damaged.name = "bad.txt";
    damaged.data = "abc";
    // Not the CRC-32 of "abc", so the entry can be found but its data fails when signing reads it
    // for the digest.
    damaged.crc32 = 1u;
    const struct {
        const char* what;
        std::string archive;
        const char* reason;
    } cases[] = {
        {"a name twice", ZipTestWriter().AddFile("a.txt", "1").AddFile("a.txt", "2").Build(),
         "twice"},
        {"an encrypted entry", ZipTestWriter().Add(encrypted).Build(), "encrypted"},
        {"a damaged entry", ZipTestWriter().Add(damaged).Build(), "CRC-32"},
        {"no archive", "just some text, not an archive at all", "not a ZIP archive"},
    };
    for (const auto& c : cases) {
        // The assignment below takes place only if signing returns. After a throw, package must
        // still equal the input, which the last check of the loop confirms.
        std::string package = c.archive;
        try {
            package = SignArchiveWithEntryList(package, PublisherSecretKey(), kRelease);
            ADD_FAILURE() << c.what << ": signed";
        } catch (const PackageError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.reason)) << c.what;
        }
        EXPECT_EQ(package, c.archive) << c.what;
    }
}

TEST(EntryListTest, MalformedAndTamperedListsAreRefused) {
    const std::string valid = SmallListText();
    // The text ends with the digits and one line end, so this is where the digits begin;
    // signedPart stops right after "signature ed25519 ".
    const std::size_t digitsAt = valid.size() - kSignatureDigits - 1;
    const std::string signedPart = valid.substr(0, digitsAt);
    const std::string header = "arvendel-entry-list 1\nrelease 2.1.0.7\n";
    const std::string fileLine =
        "file 6 " + std::string(kDigestOfHello) + " 5a21 6000 00 00000020 oem readme.txt\n";
    // Changes the first place where `from` occurs and signs the result anew, so the signature
    // holds and the form alone is at fault. `from` must occur in the small list: otherwise find
    // gives npos and replace throws std::out_of_range.
    const auto replaced = [&signedPart](std::string_view from, std::string_view to) {
        std::string text = signedPart;
        text.replace(text.find(from), from.size(), to);
        return SignedText(text);
    };
    // A soundly signed list whose only entry lines are the ones given.
    const auto withLine = [&header](const std::string& line) {
        return SignedText(header + line + "signature ed25519 ");
    };
    std::string flipped = valid;
    // Puts another valid digit in place of the sixth, so the signature keeps its form and can fail
    // only in the verification.
    flipped[digitsAt + 5] = flipped[digitsAt + 5] == '0' ? '1' : '0';
    std::string changed = valid;
    // Not signed again, unlike the texts made by `replaced`: the signature still belongs to the
    // list that said 6.
    changed.replace(changed.find("file 6 "), 7, "file 7 ");
    std::string oversized = header;
    // One and the same line, repeated until the limit is passed. The name then occurs many times
    // too, yet the expected reason is the size, so the size must be checked before the entries are
    // read.
    while (oversized.size() <= kEntryListLimit) {
        oversized += fileLine;
    }

    // Apart from the cases about the signature and the text's end, each list is signed after the
    // change, so the reason comes from its form. 4294967296 is 2 to the 32nd, one more than 32
    // bits hold. %61 stands for a plain "a": accepting it would give one name two spellings, as
    // lower-case %0a beside %0A would. The cases of a wrong kind keep the attributes and name and
    // change the rest of the line, so that the stated kind contradicts what they say.
    const struct {
        const char* what;
        std::string text;
        const char* reason;
    } cases[] = {
        {"a bad signature", flipped, "does not verify"},
        {"another key", SignedText(signedPart, StrangerSecretKey()), "does not verify"},
        {"a field changed after signing", changed, "does not verify"},
        {"the signature cut short", valid.substr(0, valid.size() - 2) + "\n", "128 lower-case"},
        {"no line end at the end", valid.substr(0, valid.size() - 1), "without its signature"},
        {"an entry twice", withLine(fileLine + fileLine), "names the entry \"readme.txt\" twice"},
        {"upper-case digest", replaced("5891b5", "5891B5"), "SHA-256"},
        {"a digest one digit short", replaced("5891b5", "5891b"), "SHA-256"},
        {"a digest of other characters", replaced("5891b5", "5891g5"), "SHA-256"},
        {"a size with a leading zero", replaced("file 6 ", "file 06 "), "size"},
        {"a size beyond 32 bits", replaced("file 6 ", "file 4294967296 "), "size"},
        {"a short date", replaced(" 5a21 6000 00 00000020", " 5a2 6000 00 00000020"), "date"},
        {"an upper-case host", replaced(" 5a21 6000 00 00000020", " 5a21 6000 0A 00000020"),
         "host"},
        {"short attributes", replaced(" 5a21 6000 00 00000020", " 5a21 6000 00 0020"),
         "attributes"},
        {"another character set", replaced(" oem readme", " cp437 readme"), "character set"},
        {"a blank in a name", replaced("readme.txt", "read me.txt"), "9 fields"},
        {"an escaped plain byte", replaced("readme.txt", "re%61dme.txt"), "escaped name"},
        {"lower-case escape digits",
         withLine("file 0 " + std::string(64, '0') + " 0000 0000 00 00000000 oem a%0a\n"),
         "escaped name"},
        {"an escaped NUL",
         withLine("file 0 " + std::string(64, '0') + " 0000 0000 00 00000000 oem a%00\n"),
         "escaped name"},
        {"a file listed as a folder", replaced("file 6 " + std::string(kDigestOfHello), "folder"),
         "takes it for a file"},
        {"a folder listed as a file",
         replaced("folder 5a21 6000 00 00000010 oem data/",
                  "file 0 " + std::string(64, '0') + " 5a21 6000 00 00000010 oem data/"),
         "takes it for a folder"},
        {"the list naming itself",
         withLine("file 0 " + std::string(64, '0') +
                  " 0000 0000 00 00000000 oem Arvendel.entries\n"),
         "names itself"},
        {"a release of fewer parts", replaced("release 2.1.0.7", "release 2.1"), "release"},
        {"a release with a leading zero", replaced("release 2.1.0.7", "release 2.01.0.7"),
         "release"},
        {"a later form", replaced("arvendel-entry-list 1", "arvendel-entry-list 2"),
         "form 2, which this program does not read"},
        {"another header", replaced("arvendel-entry-list 1", "arvendel-entries 1"),
         "does not begin"},
        {"CR LF line ends", replaced("release 2.1.0.7\n", "release 2.1.0.7\r\n"), "release"},
        {"an unknown line", replaced("folder ", "link "), "not an entry line"},
        {"text after the signature", valid + "x", "follows the signature"},
        {"oversized", SignedText(oversized + "signature ed25519 "), "larger than"},
    };
    for (const auto& c : cases) {
        // An accepted list gives "valid", which holds none of these reasons, so it fails here as
        // well.
        EXPECT_THAT(Check(c.text), HasSubstr(c.reason)) << c.what;
    }
    // Every cut of a valid list is refused.
    for (std::size_t size = 0; size < valid.size(); ++size) {
        EXPECT_NE(Check(valid.substr(0, size)), "valid") << "cut at " << size;
    }
    // "00" is proper hex but one byte long; the list is valid, so only the key can be the reason.
    EXPECT_THAT(Check(valid, "00"), HasSubstr("not 64 hex digits"));
    EXPECT_TRUE(IsReadableEntryListForm(valid));
    EXPECT_FALSE(IsReadableEntryListForm(replaced("entry-list 1", "entry-list 2")));
    // "10" begins with "1", so comparing the beginning alone would take form 10 for form 1. The
    // header without its line end is refused below for the like reason: more digits could follow.
    EXPECT_FALSE(IsReadableEntryListForm(replaced("entry-list 1\n", "entry-list 10\n")));
    EXPECT_FALSE(IsReadableEntryListForm("arvendel-entry-list 1"));
}

TEST(EntryListTest, MoreEntriesThanTheBoundAreRefused) {
    std::string text = "arvendel-entry-list 1\nrelease 1.0.0.0\n";
    // With <= the loop writes one entry more than the bound, 65535 for the 65534 named in the
    // reason. Each name is a different number, so a repeated name cannot be what is refused.
    for (std::size_t i = 0; i <= kEntryListMaxEntries; ++i) {
        text += "folder 0000 0000 00 00000000 oem " + std::to_string(i) + "/\n";
    }
    EXPECT_THAT(Check(SignedText(text + "signature ed25519 ")), HasSubstr("more than 65534"));
}

TEST(EntryListTest, TheListEntryIsFoundAndCheckedInTheDirectory) {
    const ReadBack opened =
        Open(SignArchiveWithEntryList(VariedArchive(), PublisherSecretKey(), kRelease));
    // Refers into opened.directory, which must stay unchanged while the lambdas below use it.
    const ZipEntry& list = opened.directory.back();
    const PackageRange range =
        EntryListRange(list, opened.directory, opened.record.centralDirectoryOffset);
    const std::string bytes = opened.package.substr(range.offset, range.end - range.offset);
    const auto checkBytes = [&list](const std::string& changed) {
        try {
            CheckEntryListEntry(list, changed, PublisherKeyHex());
            return std::string("valid");
        } catch (const PackageError& error) {
            return std::string(error.what());
        }
    };
    EXPECT_EQ(checkBytes(bytes), "valid");
    // The release rules of the whole-file signature, applied to the list's.
    const auto refusal = [&](const ReleaseRules& rules) -> std::optional<ReleaseRefusal> {
        try {
            CheckEntryListEntry(list, bytes, PublisherKeyHex(), rules);
            return std::nullopt;
        } catch (const ReleaseRefused& refused) {
            EXPECT_EQ(refused.Release(), kRelease);
            return refused.Refusal();
        }
    };
    EXPECT_EQ(refusal({ReleaseNumber{{2, 1, 0, 8}}, std::nullopt}), ReleaseRefusal::Older);
    EXPECT_EQ(refusal({ReleaseNumber{{2, 1, 0, 7}}, std::nullopt}), std::nullopt);
    EXPECT_EQ(refusal({ReleaseNumber{{1, 0, 0, 0}}, kRelease}), ReleaseRefusal::SteppedBack);
    EXPECT_EQ(refusal({std::nullopt, ReleaseNumber{{2, 1, 0, 6}}}), std::nullopt);
    // A ZIP local header has 30 fixed bytes before the name, so 29 cannot hold one.
    EXPECT_THAT(checkBytes(bytes.substr(0, 29)), HasSubstr("local header"));
    EXPECT_THAT(checkBytes(bytes.substr(0, bytes.size() - 1)), HasSubstr("cut off"));
    std::string changedData = bytes;
    // The last byte is the line end, so this is the signature's last digit but one. The expected
    // reason is the CRC-32, which shows that the checksum is compared before the signature.
    changedData[changedData.size() - 3] ^= 1;
    EXPECT_THAT(checkBytes(changedData), HasSubstr("CRC-32"));
    std::string changedHeader = bytes;
    // Byte 8 of a local header is the low byte of the compression method. The directory says
    // stored, so the two now contradict each other.
    changedHeader[8] = 8;  // deflated
    EXPECT_THAT(checkBytes(changedHeader), HasSubstr("disagrees"));

    EXPECT_EQ(FindEntryListEntry(Open(VariedArchive()).directory), nullptr);
    ZipTestEntry deflatedList;
    deflatedList.name = std::string(kEntryListName);
    deflatedList.data = std::string(100, 'a');
    // Same name and data as the deflated one, so the method is all that parts the two.
    ZipTestEntry storedList = deflatedList;
    storedList.method = ZipMethod::Stored;
    const struct {
        const char* what;
        std::string archive;
        const char* reason;
    } cases[] = {
        {"two lists", ZipTestWriter().Add(storedList).Add(storedList).Build(), "more than one"},
        {"a deflated list", ZipTestWriter().Add(deflatedList).Build(), "not stored plainly"},
        {"a list with a data descriptor",
         ZipTestWriter()
             .Add([&] {
                 ZipTestEntry e = storedList;
                 // With a data descriptor, the checksum and sizes follow the data instead of
                 // standing in the local header. The entry is stored, but still not in the one
                 // plain layout that is accepted for a list.
                 e.dataDescriptor = true;
                 e.flags = kFlagDataDescriptor;
                 return e;
             }())
             .Build(),
         "not stored plainly"},
    };
    for (const auto& c : cases) {
        try {
            FindEntryListEntry(Open(c.archive).directory);
            ADD_FAILURE() << c.what << ": found";
        } catch (const PackageError& error) {
            EXPECT_THAT(error.what(), HasSubstr(c.reason)) << c.what;
            // A list in the wrong form counts as damage to the package, whereas no list at all is
            // the plain null expected above.
            EXPECT_EQ(error.Kind(), FailureKind::DamagedPackage) << c.what;
        }
    }
    ZipEntry huge = list;
    // Both sizes are raised together, since they are equal for a stored entry; what is wrong is
    // then only the one byte above the limit.
    huge.compressedSize = huge.uncompressedSize = kEntryListLimit + 1;
    EXPECT_THROW(FindEntryListEntry(std::vector<ZipEntry>{huge}), PackageError);
}

TEST(EntryListTest, ListMustNameExactlyTheArchivesEntries) {
    MemorySource source(VariedArchive());
    const std::string archiveBytes = VariedArchive();
    MemorySource archiveSource(archiveBytes);
    ZipArchive archive(archiveSource, FindEndRecord(archiveSource));
    const std::vector<ListedEntry> actual = ListArchiveEntries(archive);
    // The unchanged entries must pass, or the refusals below would not show that each change is
    // their cause.
    EXPECT_NO_THROW(RequireListNames({kRelease, actual}, actual));

    // Applies one change to a copy of the archive's own entries, so the changes do not add up from
    // line to line, and gives the refusal's text or "matches".
    const auto reason = [&actual](const std::function<void(std::vector<ListedEntry>&)>& change) {
        std::vector<ListedEntry> listed = actual;
        change(listed);
        try {
            RequireListNames({kRelease, listed}, actual);
            return std::string("matches");
        } catch (const PackageError& error) {
            return std::string(error.what());
        }
    };
    EXPECT_THAT(reason([](auto& l) { l.pop_back(); }), HasSubstr("does not name the entry"));
    // The comma runs the two steps in order: first the copy is added, then it is renamed. Without
    // the new name it would be a repeated entry, not an unknown one.
    EXPECT_THAT(reason([](auto& l) { l.push_back(l.front()), l.back().name = "extra"; }),
                HasSubstr("\"extra\", which the archive does not hold"));
    EXPECT_THAT(reason([](auto& l) { l[1].digest[0] ^= 1; }), HasSubstr("disagrees"));
    EXPECT_THAT(reason([](auto& l) { l[1].dosTime ^= 1; }), HasSubstr("disagrees"));
    // Bit 16 is the lowest bit of the Unix mode, so 0755 becomes 0754: a change of permissions
    // alone is enough to disagree.
    EXPECT_THAT(reason([](auto& l) { l[5].externalAttributes ^= 1u << 16; }),
                HasSubstr("disagrees"));
    EXPECT_THAT(reason([](auto& l) { l[6].utf8Name = false; }), HasSubstr("disagrees"));
    // Entries are matched by name, so another order is no disagreement.
    EXPECT_EQ(reason([](auto& l) { std::swap(l[0], l[1]); }), "matches");
}

// A package whose whole signature is sound while its list is not: only a
// packer of one's own makes one, and the check of the whole package finds it.
TEST(EntryListTest, WholePackageCheckFindsAListThatDisagrees) {
    // Sound and signed by itself; it goes wrong only when put beside an archive other than its
    // own.
    const std::string goodList =
        ListTextOf(Open(SignArchiveWithEntryList(VariedArchive(), PublisherSecretKey(), kRelease)));
    // Takes the writer by value, so the list entry is added to a copy. The package then gets the
    // whole-file signature around the list exactly as given, which is how a sound signature comes
    // to cover a wrong list.
    const auto packageWith = [](ZipTestWriter writer, const std::string& list) {
        ZipTestEntry entry;
        entry.name = std::string(kEntryListName);
        entry.data = list;
        entry.method = ZipMethod::Stored;
        return Signed(writer.Add(entry).Build(), PublisherSecretKey(), kRelease);
    };
    const auto check = [](const std::string& package,
                          const std::string& key = PublisherKeyHex()) -> std::string {
        MemorySource source(package);
        ZipArchive archive(source, FindEndRecord(source));
        try {
            // False means that the package has no list, which is allowed; a list that is there but
            // wrong throws. kRelease stands for the release in the package's own signature.
            return CheckPackageEntryList(source, archive, key, kRelease) ? "listed" : "no list";
        } catch (const PackageError& error) {
            return error.what();
        }
    };
    EXPECT_EQ(check(Signed(VariedArchive())), "no list");
    EXPECT_EQ(check(SignArchiveWithEntryList(VariedArchive(), PublisherSecretKey(), kRelease)),
              "listed");
    // The list names eight entries and the archive holds readme.txt alone.
    EXPECT_THAT(check(packageWith(ZipTestWriter().AddFile("readme.txt", "hello\n"), goodList)),
                HasSubstr(", which the archive does not hold"));
    const std::string otherRelease = SignEntryList(
        {ReleaseNumber{{2, 1, 0, 6}},
         {ListedEntry{"a.txt", false, false, 1, Sha256Of("a"), 0x5a21, 0x6000, 0, 0x20}}},
        PublisherSecretKey());
    EXPECT_THAT(check(packageWith(ZipTestWriter().AddFile("a.txt", "a"), otherRelease)),
                HasSubstr("holds release 2.1.0.6, the package's signature 2.1.0.7"));
    // Name and size fit the archive's a.txt, but the digest is that of "b" while the file holds
    // "a": the entry's data has to be read to find this.
    const std::string otherData = SignEntryList(
        {kRelease, {ListedEntry{"a.txt", false, false, 1, Sha256Of("b"), 0x5a21, 0x6000, 0, 0x20}}},
        PublisherSecretKey());
    EXPECT_THAT(check(packageWith(ZipTestWriter().AddFile("a.txt", "a"), otherData)),
                HasSubstr("disagrees with the entry \"a.txt\""));
    EXPECT_THAT(check(packageWith(ZipTestWriter().AddFile("a.txt", "a"), "garbage")),
                HasSubstr("damaged entry list"));
    // Signed throughout with the stranger's key, so list and archive agree and only the
    // publisher's key tells them apart.
    EXPECT_THAT(check(SignArchiveWithEntryList(VariedArchive(), StrangerSecretKey(), kRelease)),
                HasSubstr("does not verify"));
}

TEST(EntryListTest, ListedFieldsAreWhatTheDeltaStages) {
    ZipEntry directory;
    directory.name = "old name";
    directory.method = kMethodDeflated;
    directory.compressedSize = 10;
    directory.uncompressedSize = 99;
    directory.localHeaderOffset = 1234;
    // The upper half, 0x81a4, is octal 0100644, a regular file, which agrees with the folder flag
    // being false. The name, the size and the flag for UTF-8 all differ from the directory's
    // entry.
    const ListedEntry listed{"new name", true, false, 20, {}, 1, 2, kHostUnix, 0x81a40000};
    // The name, its flag and the uncompressed size come from the list. The compressed size, the
    // method and the offset stay the directory's, because they tell where the bytes lie and how to
    // unpack them.
    const ZipEntry staged = ApplyListedFields(directory, listed);
    EXPECT_EQ(staged.name, "new name");
    EXPECT_NE(staged.flags & kFlagUtf8Name, 0);
    EXPECT_EQ(staged.uncompressedSize, 20u);
    EXPECT_EQ(staged.compressedSize, 10u);
    EXPECT_EQ(staged.localHeaderOffset, 1234u);
    EXPECT_EQ(staged.method, kMethodDeflated);
    // The way back: the staged entry with the same all-zero digest must give the listed entry
    // again, which also covers the date, time, host and attributes not checked singly above.
    EXPECT_EQ(ListedEntryOf(staged, {}), listed);
}

}  // namespace
}  // namespace arvendel::sequence::tests
