// The archive writer, read back by the installation's own reader: names,
// times and attributes as given, data intact whatever its size, deflated only
// where that makes it smaller, and clear errors where the reader's limits
// end.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

#include "package_error.h"
#include "zip_reader.h"
#include "zip_writer.h"

namespace arvendel::sequence::tests {
namespace {

using ::testing::HasSubstr;

// Size of the read buffer, and the unit for test data that has to span several blocks.
constexpr std::size_t kBlock = 65535;

// The standard fixes the output of mt19937 for a given seed, so the bytes are the same on every
// platform and run. Taking the low eight bits directly avoids the distributions, whose results may
// differ between libraries.
std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator() & 0xFF);
    }
    return bytes;
}

// Text from a small alphabet: deflate shrinks it, but not to nothing.
std::string TextBytes(std::size_t size, unsigned seed) {
    std::mt19937 generator(seed);
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        // The literal has ten characters, so the index runs from 0 to 9 and does not reach the
        // closing NUL.
        byte = "abcd efgh\n"[generator() % 10];
    }
    return bytes;
}

// Stops at the first block that does not fill the buffer; an entry that ends on a block boundary
// gives an empty one.
std::string ReadEntry(ZipArchive& archive, std::size_t index) {
    auto reader = archive.OpenEntryData(index);
    std::vector<char> buffer(kBlock);
    std::string data;
    for (;;) {
        const std::size_t count = reader->ReadBlock(buffer.data(), buffer.size());
        data.append(buffer.data(), count);
        if (count < buffer.size()) {
            return data;
        }
    }
}

// The seconds are even because the MS-DOS form counts in steps of two.
ZipItem Item(std::string name) {
    ZipItem item;
    item.name = std::move(name);
    item.modified = ToDosDateTime({2025, 6, 15, 13, 45, 30});
    return item;
}

std::string WriteArchive(const std::vector<std::pair<ZipItem, std::string>>& files,
                         std::string_view comment = {}) {
    MemoryFile output;
    ZipWriter writer(output);
    for (const auto& [item, data] : files) {
        MemorySource source(data);
        writer.AddFile(item, source);
    }
    // Finish writes the central directory and the end record, so it has to follow the last file
    // and precede the read of the bytes.
    writer.Finish(comment);
    return output.Bytes();
}

TEST(ZipWriterTest, EverythingComesBackThroughTheReader) {
    ZipItem folder = Item("docs/");
    folder.hostSystem = kHostUnix;
    // The upper 16 bits hold the Unix mode, here a directory with permissions 755, and the lower
    // ones the MS-DOS attributes.
    folder.externalAttributes = 040755u << 16 | kAttributeDirectory;
    ZipItem script = Item("docs/run.sh");
    script.hostSystem = kHostUnix;
    script.externalAttributes = 0100755u << 16;
    ZipItem readOnly = Item("r\xC3\xA9sum\xC3\xA9.txt");
    // The name has bytes outside ASCII, and the flag tells readers to take them as UTF-8.
    readOnly.utf8Name = true;
    readOnly.externalAttributes = kAttributeReadOnly;
    readOnly.modified = ToDosDateTime({1999, 12, 31, 23, 59, 58});

    MemoryFile output;
    ZipWriter writer(output);
    writer.AddFolder(folder);
    const std::string scriptData = "#!/bin/sh\necho hello\n";
    // 17 bytes past three full blocks, so writing and reading both have to go on over block edges.
    const std::string readOnlyData = TextBytes(3 * kBlock + 17, 1);
    MemorySource scriptSource(scriptData);
    MemorySource readOnlySource(readOnlyData);
    writer.AddFile(script, scriptSource);
    writer.AddFile(readOnly, readOnlySource);
    writer.Finish("a comment");

    const std::string& bytes = output.Bytes();
    MemorySource source(bytes);
    const EndRecord end = FindEndRecord(source);
    EXPECT_EQ(end.comment, "a comment");
    ZipArchive archive(source, end);
    ASSERT_EQ(archive.EntryCount(), 3u);
    // In the order they were added, which is the order the directory must list them in.
    const ZipItem* items[] = {&folder, &script, &readOnly};
    for (std::size_t index = 0; index < 3; ++index) {
        const ZipEntry& entry = archive.Entry(index);
        EXPECT_EQ(entry.name, items[index]->name);
        EXPECT_EQ(entry.hostSystem, items[index]->hostSystem) << entry.name;
        EXPECT_EQ(entry.externalAttributes, items[index]->externalAttributes) << entry.name;
        EXPECT_EQ(entry.dosDate, items[index]->modified.date) << entry.name;
        EXPECT_EQ(entry.dosTime, items[index]->modified.time) << entry.name;
        EXPECT_EQ((entry.flags & kFlagUtf8Name) != 0, items[index]->utf8Name) << entry.name;
        // No other flag may be set, so the entries are neither encrypted nor followed by a data
        // descriptor.
        EXPECT_EQ(entry.flags & ~kFlagUtf8Name, 0) << entry.name;
    }
    EXPECT_EQ(ReadEntry(archive, 0), "");
    EXPECT_EQ(ReadEntry(archive, 1), scriptData);
    EXPECT_EQ(ReadEntry(archive, 2), readOnlyData);
    EXPECT_EQ(writer.Entries().size(), 3u);
}

// Deflate has to win outright: an empty file or a short word, which it cannot shrink, must be
// stored. The choice falls on the whole file, so noise in its first blocks must not settle it.
TEST(ZipWriterTest, DeflatesOnlyWhatGetsSmaller) {
    struct Case {
        const char* what;
        std::string data;
        std::uint16_t method;
    };
    const Case cases[] = {
        {"empty", "", kMethodStored},
        {"one byte", "x", kMethodStored},
        {"a short word", "abc", kMethodStored},
        {"repeated text", std::string(1000, 'a'), kMethodDeflated},
        {"text over several blocks", TextBytes(200000, 2), kMethodDeflated},
        {"random bytes", RandomBytes(1000, 3), kMethodStored},
        {"random bytes over several blocks", RandomBytes(5 * kBlock, 4), kMethodStored},
        // Noise first, then text: only the whole decides.
        {"random bytes, then text", RandomBytes(2 * kBlock, 5) + std::string(2 * kBlock, 'z'),
         kMethodDeflated},
    };
    // Each archive holds one entry, so its directory starts right after the data. A local header
    // is 30 bytes plus the name: "file" with the data "abc" puts the directory at 30 + 4 + 3 = 37.
    for (const Case& test : cases) {
        const std::string bytes = WriteArchive({{Item("file"), test.data}});
        MemorySource source(bytes);
        ZipArchive archive(source, FindEndRecord(source));
        const ZipEntry& entry = archive.Entry(0);
        EXPECT_EQ(entry.method, test.method) << test.what;
        if (test.method == kMethodDeflated) {
            EXPECT_LT(entry.compressedSize, entry.uncompressedSize) << test.what;
        } else {
            EXPECT_EQ(entry.compressedSize, entry.uncompressedSize) << test.what;
        }
        EXPECT_EQ(entry.uncompressedSize, test.data.size()) << test.what;
        EXPECT_EQ(ReadEntry(archive, 0), test.data) << test.what;
        // Nothing of a deflate attempt that was given up stays in the file.
        EXPECT_EQ(FindEndRecord(source).centralDirectoryOffset,
                  30 + entry.name.size() + entry.compressedSize)
            << test.what;
    }
}

// The date packs the years since 1980, the month and the day; the time packs the hour, the minute
// and half the seconds. 2025 is therefore stored as 45, and second 31 as 15, which reads back as
// 30. Times before 1980 or after 2107 move to the nearest moment that fits.
TEST(ZipWriterTest, TimesInTheMsDosForm) {
    struct Case {
        CivilTime local;
        std::uint16_t date;
        std::uint16_t time;
    };
    const Case cases[] = {
        {{2025, 6, 15, 13, 45, 31}, (45 << 9) | (6 << 5) | 15, (13 << 11) | (45 << 5) | 15},
        {{1980, 1, 1, 0, 0, 0}, (1 << 5) | 1, 0},
        {{2107, 12, 31, 23, 59, 59}, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
        // Outside what the form holds: its first and its last moment.
        {{1979, 12, 31, 23, 59, 59}, (1 << 5) | 1, 0},
        {{1970, 1, 1, 0, 0, 0}, (1 << 5) | 1, 0},
        {{2108, 1, 1, 0, 0, 0}, (127 << 9) | (12 << 5) | 31, (23 << 11) | (59 << 5) | 29},
    };
    for (const Case& test : cases) {
        const DosDateTime result = ToDosDateTime(test.local);
        EXPECT_EQ(result.date, test.date) << test.local.year;
        EXPECT_EQ(result.time, test.time) << test.local.year;
    }
}

// Claims a size without holding the bytes: the writer must refuse before it
// reads them.
class HugeSource : public ByteSource {
  public:
    explicit HugeSource(std::uint64_t size) : size_(size) {}
    std::uint64_t Size() const override { return size_; }
    // Records the failure but does not stop the test, and leaves the caller's buffer as it was.
    void ReadAt(std::uint64_t, void*, std::size_t) override { ADD_FAILURE() << "read"; }

  private:
    std::uint64_t size_;
};

TEST(ZipWriterTest, WhatWouldNeedZip64IsRefused) {
    MemoryFile output;
    ZipWriter writer(output);
    // This size would still fit in 32 bits, but ZIP reserves the value to say that the real size
    // is in a ZIP64 field.
    HugeSource huge(0xFFFFFFFFull);
    try {
        writer.AddFile(Item("huge.bin"), huge);
        FAIL() << "a 4 GiB file was taken";
    } catch (const PackageError& error) {
        EXPECT_THAT(error.what(), HasSubstr("huge.bin"));
        EXPECT_THAT(error.what(), HasSubstr("ZIP64"));
    }
    // Name and comment lengths are 16-bit fields that end at 65535; both texts here are longer.
    EXPECT_THROW(writer.AddFolder(Item(std::string(0x10000, 'n') + "/")), PackageError);
    EXPECT_THROW(writer.Finish(std::string(0x10000, 'c')), PackageError);
}

// A count of 0xFFFF marks a ZIP64 archive, so 0xFFFE is the highest a plain one can state. The
// refused folder must leave no trace: Finish still works afterwards, and the reader counts 65534
// entries.
TEST(ZipWriterTest, AtMost65534Entries) {
    MemoryFile output;
    ZipWriter writer(output);
    for (int index = 0; index < 0xFFFE; ++index) {
        writer.AddFolder(Item(std::to_string(index) + "/"));
    }
    EXPECT_THROW(writer.AddFolder(Item("one-too-many/")), PackageError);
    writer.Finish();
    MemorySource source(output.Bytes());
    EXPECT_EQ(ZipArchive(source, FindEndRecord(source)).EntryCount(), 0xFFFEu);
}

// An archive without entries is just its end record. The size check comes last, so it also shows
// that the two refused calls wrote nothing.
TEST(ZipWriterTest, NothingAfterFinish) {
    MemoryFile output;
    ZipWriter writer(output);
    writer.Finish();
    EXPECT_THROW(writer.AddFolder(Item("late/")), PackageError);
    EXPECT_THROW(writer.Finish(), PackageError);
    EXPECT_EQ(output.Bytes().size(), kEndRecordSize);
}

}  // namespace
}  // namespace arvendel::sequence::tests
