// The archive reader on archives held in memory: damaged and unsupported
// archives are clear errors, never a crash or a read outside the bytes, and
// entry data comes in full blocks but the last.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "package_error.h"
#include "zip_reader.h"
#include "zip_test_writer.h"

namespace arvendel::sequence::tests {
namespace {

using testsupport::ZipEndOverrides;
using testsupport::ZipLayout;
using testsupport::ZipMethod;
using testsupport::ZipTestEntry;
using testsupport::ZipTestWriter;

// The buffer size given to ReadBlock; the loops here take any smaller count as the end of an
// entry.
constexpr std::size_t kBlock = 65535;

// Reads the whole archive as the installation does: end record, central
// directory, every entry's data. Returns the entries' data.
std::vector<std::string> ReadAll(const std::string& bytes) {
    MemorySource source(bytes);
    // The end record has to be found first, because the archive is opened from it.
    ZipArchive archive(source, FindEndRecord(source));
    std::vector<std::string> contents;
    std::vector<char> buffer(kBlock);
    for (std::size_t i = 0; i < archive.EntryCount(); ++i) {
        auto reader = archive.OpenEntryData(i);
        std::string data;
        for (;;) {
            const std::size_t count = reader->ReadBlock(buffer.data(), buffer.size());
            data.append(buffer.data(), count);
            // An entry whose size is a multiple of the block ends with an empty block: 65535 bytes
            // are read as 65535 and then 0, and the 0 ends the loop.
            if (count < buffer.size()) {
                break;
            }
        }
        contents.push_back(data);
    }
    return contents;
}

// Puts the kinds of entry the reader must handle into one archive: stored data, an entry with a
// data descriptor, and a directory. The 70,000 bytes need two reads, of 65535 and 4465.
ZipTestWriter Sample() {
    ZipTestEntry described;
    described.name = "described.bin";
    described.data = std::string(70000, 'd');
    described.dataDescriptor = true;
    ZipTestWriter writer;
    writer.AddFile("stored.txt", "stored data", ZipMethod::Stored).Add(described);
    writer.AddDirectory("folder/").SetComment("a comment");
    return writer;
}

TEST(ZipReaderTest, ReadsAWellFormedArchive) {
    // The directory entry has no data and reads as an empty string.
    EXPECT_EQ(ReadAll(Sample().Build()),
              (std::vector<std::string>{"stored data", std::string(70000, 'd'), ""}));
    const std::string bytes = Sample().Build();
    MemorySource source(bytes);
    const EndRecord record = FindEndRecord(source);
    EXPECT_EQ(record.comment, "a comment");
    // The comment is the last thing in the archive and is 9 bytes long.
    EXPECT_EQ(record.commentOffset, bytes.size() - 9);
    ZipArchive archive(source, record);
    ASSERT_EQ(archive.EntryCount(), 3u);
    EXPECT_EQ(archive.Entry(2).name, "folder/");
    EXPECT_EQ(archive.Entry(2).externalAttributes, 0x10u);
}

// The loop runs from the empty prefix to the one that lacks just the last byte. That one must fail
// as well: its end record still declares a comment of 9 bytes, and only 8 follow.
TEST(ZipReaderTest, EveryTruncatedPrefixIsAnError) {
    const std::string bytes = Sample().Build();
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        // A copy of exactly the prefix, so that a read past it would show
        // under a memory checker.
        const std::string prefix = bytes.substr(0, size);
        EXPECT_THROW(ReadAll(prefix), PackageError) << size;
    }
}

// The result is deliberately not checked, since some changes leave an archive that can still be
// read. The test fails on a crash or on an exception other than PackageError. The comment is
// removed first, so each changed byte belongs to a header, a name, entry data or a descriptor.
TEST(ZipReaderTest, EveryChangedByteIsReadSafely) {
    const std::string bytes = Sample().SetComment("").Build();
    for (std::size_t offset = 0; offset < bytes.size(); ++offset) {
        std::string changed = bytes;
        // XOR with a value other than zero changes the byte whatever it was.
        changed[offset] = static_cast<char>(changed[offset] ^ 0xA5);
        try {
            ReadAll(changed);
        } catch (const PackageError&) {
        }
    }
}

// `archive` is a function, so the bytes are built when the test runs and not while the cases are
// being registered. `message` needs to be only a part of the error's text.
struct BrokenCase {
    std::string name;
    std::function<std::string()> archive;
    std::string message;
};

// GoogleTest finds this function by its name and parameter type; without it, a failing case would
// be printed as the raw bytes of the struct.
void PrintTo(const BrokenCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

// A sound archive of one entry whose end record then tells something untrue; a case names just the
// fields it overrides.
std::string WithEnd(ZipEndOverrides overrides) {
    return ZipTestWriter().AddFile("a", "b").SetEndOverrides(overrides).Build();
}

// The entry holds 5003 bytes, and `change` can falsify its fields before the archive is built. The
// declared sizes of 4000 and 6000 in the cases below lie on either side of that length.
std::string WithEntry(std::function<void(ZipTestEntry&)> change) {
    ZipTestEntry entry;
    entry.name = "entry";
    entry.data = std::string(5000, 'e') + "end";
    change(entry);
    return ZipTestWriter().Add(entry).Build();
}

// Build fills in the layout, so `where` can only be asked afterwards. `value` must differ from the
// byte it replaces, or the archive stays undamaged and the case fails.
std::string Changed(ZipTestWriter writer, std::function<std::size_t(const ZipLayout&)> where,
                    char value) {
    ZipLayout layout;
    std::string bytes = writer.Build(&layout);
    bytes[where(layout)] = value;
    return bytes;
}

std::vector<BrokenCase> BrokenCases() {
    return {
        {"NotAnArchive", [] { return std::string("just some text that is no archive"); },
         "not a ZIP archive"},
        {"Empty", [] { return std::string(); }, "not a ZIP archive"},
        {"TrailingBytes", [] { return ZipTestWriter().AddFile("a", "b").Build() + "xx"; },
         "not a ZIP archive"},
        {"CommentLengthTooLong", [] { return WithEnd({.commentLength = 5}); }, "not a ZIP archive"},
        {"SixtyFiveThousandEntries",
         [] { return WithEnd({.entriesOnDisk = 0xFFFF, .entryCount = 0xFFFF}); }, "ZIP64"},
        {"DirectoryOffsetZip64", [] { return WithEnd({.directoryOffset = 0xFFFFFFFF}); }, "ZIP64"},
        {"Zip64Locator",
         [] {
             std::string bytes = ZipTestWriter().AddFile("a", "b").Build();
             // A ZIP64 locator is 20 bytes long and stands directly before the end record. That
             // record is 22 bytes when there is no comment, which gives the place to insert at.
             // Apart from its signature the locator is all zeros, so the signature alone must lead
             // to the error.
             std::string locator("PK\x06\x07", 4);
             locator.resize(20, '\0');
             return bytes.insert(bytes.size() - 22, locator);
         },
         "ZIP64"},
        {"EntrySizeZip64",
         [] { return WithEntry([](ZipTestEntry& e) { e.uncompressedSize = 0xFFFFFFFF; }); },
         "ZIP64"},
        {"SecondVolume", [] { return WithEnd({.diskNumber = 1}); }, "several volumes"},
        {"EntriesOnOtherDisks", [] { return WithEnd({.entriesOnDisk = 0}); }, "several volumes"},
        {"DirectoryOutside", [] { return WithEnd({.directoryOffset = 1000}); },
         "outside the archive"},
        {"DirectorySizeTooLarge", [] { return WithEnd({.directorySize = 80}); },
         "outside the archive"},
        {"DirectorySizeTooSmall", [] { return WithEnd({.directorySize = 40}); }, "truncated"},
        {"DirectoryLongerThanItsEntries",
         [] {
             // The directory holds two entries but the end record counts one, so bytes of the
             // directory are left over after the last counted entry.
             return ZipTestWriter()
                 .AddFile("a", "b")
                 .AddFile("c", "d")
                 .SetEndOverrides({.entriesOnDisk = 1, .entryCount = 1})
                 .Build();
         },
         "does not match"},
        {"MoreEntriesThanThereAre", [] { return WithEnd({.entriesOnDisk = 2, .entryCount = 2}); },
         "truncated"},
        {"BadDirectorySignature",
         [] {
             // Overwrites the "P" that begins the signature of the first directory header.
             return Changed(
                 ZipTestWriter().AddFile("a", "b"),
                 [](const ZipLayout& l) { return l.centralDirectoryOffset; }, 'X');
         },
         "bad central directory header"},
        {"EmptyName", [] { return WithEntry([](ZipTestEntry& e) { e.name = ""; }); }, "empty name"},
        {"NameWithNul",
         [] { return WithEntry([](ZipTestEntry& e) { e.name = std::string("a\0b", 3); }); }, "NUL"},
        {"BadLocalSignature",
         [] {
             return Changed(
                 ZipTestWriter().AddFile("a", "b"),
                 [](const ZipLayout& l) { return l.localHeaderOffsets[0]; }, 'X');
         },
         "bad local header"},
        {"LocalCrcDisagrees",
         [] {
             // The CRC-32 field starts 14 bytes into a local header. The central directory keeps
             // the true value, so the two headers contradict each other.
             return Changed(
                 ZipTestWriter().AddFile("a", "b"),
                 [](const ZipLayout& l) { return l.localHeaderOffsets[0] + 14; }, 0);
         },
         "disagrees"},
        {"LocalMethodDisagrees",
         [] {
             // The compression method is 8 bytes into a local header, and 0 means stored. The case
             // needs an entry that was written with another method.
             return Changed(
                 ZipTestWriter().AddFile("a", "b"),
                 [](const ZipLayout& l) { return l.localHeaderOffsets[0] + 8; }, 0);
         },
         "disagrees"},
        {"DescriptorDisagrees",
         [] {
             ZipTestEntry entry;
             entry.name = "d";
             entry.data = "described";
             entry.dataDescriptor = true;
             // With a single entry, the descriptor ends where the central directory starts. Its
             // last byte is the high byte of the uncompressed size, so writing 1 there turns 9
             // into 0x01000009, or 16,777,225.
             return Changed(
                 ZipTestWriter().Add(entry),
                 [](const ZipLayout& l) { return l.centralDirectoryOffset - 1; }, 1);
         },
         "data descriptor"},
        {"DescriptorMissing",
         [] {
             // Where the flag promises a descriptor, the reader finds the central directory,
             // because this is the only entry.
             return WithEntry([](ZipTestEntry& e) {
                 e.flags = 0x0008;  // flagged, but the sizes are in the header
             });
         },
         "data descriptor"},
        {"StoredSizesDiffer",
         [] {
             // Stored data is not compressed, so its two sizes must be equal; here they are 5003
             // and 10.
             return WithEntry([](ZipTestEntry& e) {
                 e.method = ZipMethod::Stored;
                 e.uncompressedSize = 10;
             });
         },
         "sizes of stored"},
        {"DataPastTheDirectory",
         [] { return WithEntry([](ZipTestEntry& e) { e.compressedSize = 100000; }); },
         "outside the archive's data"},
        {"MoreDataThanDeclared",
         [] { return WithEntry([](ZipTestEntry& e) { e.uncompressedSize = 4000; }); },
         "more data than its declared size"},
        {"LessDataThanDeclared",
         [] { return WithEntry([](ZipTestEntry& e) { e.uncompressedSize = 6000; }); },
         "less data than its declared size"},
        {"DeflateStreamShorterThanItsData",
         [] {
             // The deflate stream is complete and gives the right data, but it ends 4 bytes before
             // the entry's compressed data does.
             return WithEntry(
                 [](ZipTestEntry& e) { e.rawData = testsupport::RawDeflate(e.data) + "junk"; });
         },
         "shorter than its compressed size"},
        {"StoredCrcMismatch",
         [] {
             // The sizes agree, so the fault can show only once the last byte has been read and
             // the checksum is complete.
             return WithEntry([](ZipTestEntry& e) {
                 e.method = ZipMethod::Stored;
                 e.crc32 = 1;
             });
         },
         "CRC-32 mismatch"},
        {"StrongEncryption", [] { return WithEntry([](ZipTestEntry& e) { e.flags = 0x0041; }); },
         "encrypted"},
    };
}

// Has no state of its own; it only ties the tests to the BrokenCase parameter.
class BrokenArchiveTest : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenArchiveTest, IsAClearError) {
    try {
        ReadAll(GetParam().archive());
        // Reached only if nothing was thrown. An exception of another type is not caught below,
        // and GoogleTest reports it as a failure.
        FAIL() << "read without an error";
    } catch (const PackageError& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr(GetParam().message));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenArchiveTest, testing::ValuesIn(BrokenCases()),
                         [](const testing::TestParamInfo<BrokenCase>& info) {
                             // GoogleTest accepts only letters, digits and underscores here and
                             // wants each name once, so a new case needs a unique name without
                             // spaces.
                             return info.param.name;
                         });

// Block sizes for data sizes around the block size, stored and deflated:
// full blocks, then one shorter block (empty when the size is a multiple).
TEST(ZipReaderBlockTest, OnlyTheLastBlockIsShort) {
    for (const ZipMethod method : {ZipMethod::Stored, ZipMethod::Deflated}) {
        for (const std::size_t size : {std::size_t{0}, std::size_t{1}, kBlock - 1, kBlock,
                                       kBlock + 1, 2 * kBlock, 3 * kBlock + 7}) {
            std::string data(size, '\0');
            for (std::size_t i = 0; i < size; ++i) {
                // The pattern repeats every 2048 bytes, and a block is one byte short of a
                // multiple of that. Blocks that were swapped or delivered twice would therefore
                // not match the data.
                data[i] = static_cast<char>((i * 7919) >> 3);
            }
            const std::string bytes = ZipTestWriter().AddFile("f", data, method).Build();
            MemorySource source(bytes);
            ZipArchive archive(source, FindEndRecord(source));
            auto reader = archive.OpenEntryData(0);
            std::vector<char> buffer(kBlock);
            std::vector<std::size_t> blocks;
            std::string produced;
            // The loop records a block before testing it, so the short or empty last one is in the
            // list as well.
            do {
                blocks.push_back(reader->ReadBlock(buffer.data(), buffer.size()));
                produced.append(buffer.data(), blocks.back());
            } while (blocks.back() == kBlock);
            // 3 * kBlock + 7 gives three full blocks and one of 7, 2 * kBlock gives two full
            // blocks and one of 0, and an empty file gives a single block of 0.
            std::vector<std::size_t> expected(size / kBlock, kBlock);
            expected.push_back(size % kBlock);
            EXPECT_EQ(blocks, expected) << size;
            EXPECT_EQ(produced, data) << size;
        }
    }
}

}  // namespace
}  // namespace arvendel::sequence::tests
