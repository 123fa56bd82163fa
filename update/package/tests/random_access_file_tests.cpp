// The random-access file in memory and on disk: both keep the same promises
// to the archive writer and the signing.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "package_error.h"
#include "random_access_file.h"
#include "scratch_folder.h"

namespace arvendel::sequence::tests {
namespace {

using testing::HasSubstr;
using testsupport::ReadBytes;
using testsupport::ScratchFolder;
using testsupport::WriteBytes;

// Sizes the buffer from Size() and reads it in one call from offset 0, so comparing the result
// checks the reported size and the contents together. The file must fit in memory.
std::string ReadAll(RandomAccessFile& file) {
    std::string bytes(static_cast<std::size_t>(file.Size()), '\0');
    file.ReadAt(0, bytes.data(), bytes.size());
    return bytes;
}

// One kind of file, opened over `bytes`.
struct FileKind {
    std::string name;
    // Only the disk kind uses the folder. The memory kind ignores it, so that both can be called
    // alike.
    std::function<std::unique_ptr<RandomAccessFile>(ScratchFolder&, const std::string& bytes)> open;
};

// Tests that loop over this list hold for both kinds; a rule that only one of them keeps has a
// test of its own below.
std::vector<FileKind> Kinds() {
    return {
        {"memory",
         [](ScratchFolder&, const std::string& bytes) {
             return std::make_unique<MemoryFile>(bytes);
         }},
        {"disk",
         [](ScratchFolder& folder, const std::string& bytes) {
             const std::filesystem::path path = folder.path() / "package.zip";
             WriteBytes(path, bytes);
             return OpenRandomAccessFile(path.string(), FileAccess::ReadWrite);
         }},
    };
}

// Each step works on what the one before it left, so the offsets make sense only in this order.
TEST(RandomAccessFileTest, WritesGrowOverwriteAndTruncateCutsBack) {
    for (const FileKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        // A new folder for each kind, declared before the file: locals are destroyed in reverse
        // order, so the file is closed before its folder goes.
        ScratchFolder folder;
        const auto file = kind.open(folder, "0123456789");
        file->WriteAt(10, "abc", 3);  // at the end: grows
        EXPECT_EQ(file->Size(), 13u);
        file->WriteAt(8, "XYZW", 4);  // over the end: grows by what lies beyond
        EXPECT_EQ(ReadAll(*file), "01234567XYZW" "c");
        file->WriteAt(2, "--", 2);  // inside: the size stays
        EXPECT_EQ(ReadAll(*file), "01--4567XYZWc");
        // Writing zero bytes inside the file must neither cut it at that offset nor grow it.
        file->WriteAt(5, "", 0);
        EXPECT_EQ(file->Size(), 13u);
        file->Truncate(4);
        EXPECT_EQ(ReadAll(*file), "01--");
        // Offset 4 is the end only because of the cut just before. The write has to append at the
        // new size, not at the old 13.
        file->WriteAt(4, "tail", 4);
        file->Flush();
        EXPECT_EQ(ReadAll(*file), "01--tail");
        char middle[3] = {};
        // Reads across the seam between the bytes kept by the cut and those written after it:
        // offset 3 is the last dash, 4 and 5 are "ta".
        file->ReadAt(3, middle, sizeof middle);
        EXPECT_EQ(std::string(middle, sizeof middle), "-ta");
    }
}

TEST(RandomAccessFileTest, AReadPastTheEndFailsAndChangesNothing) {
    for (const FileKind& kind : Kinds()) {
        SCOPED_TRACE(kind.name);
        ScratchFolder folder;
        const auto file = kind.open(folder, "0123456789");
        char buffer[4] = {};
        // Bytes 8 and 9 exist, but the read asks for 8 to 11. It must fail as a whole instead of
        // handing back the two it could get.
        EXPECT_THROW(file->ReadAt(8, buffer, sizeof buffer), PackageError);
        EXPECT_THROW(file->ReadAt(11, buffer, 1), PackageError);
        EXPECT_EQ(ReadAll(*file), "0123456789");
    }
}

TEST(RandomAccessFileTest, AMemoryFileRefusesAWriteBeyondItsEnd) {
    MemoryFile file(std::string("abc"));
    // The end is at 3, so a write at 4 would leave a gap at offset 3 with no defined content. A
    // write exactly at the end is fine, as the test of both kinds shows.
    EXPECT_THROW(file.WriteAt(4, "d", 1), PackageError);
    EXPECT_EQ(file.Bytes(), "abc");
    file.Truncate(10);  // never grows
    EXPECT_EQ(file.TakeBytes(), "abc");
}

TEST(RandomAccessFileTest, WritesReachTheFileOnDisk) {
    ScratchFolder folder;
    const auto path = folder.path() / "package.zip";
    WriteBytes(path, "old bytes");
    {
        const auto file = OpenRandomAccessFile(path.string(), FileAccess::ReadWrite);
        // Needed because the new text is shorter than the old: without the cut the file would read
        // "new bytes".
        file->Truncate(0);
        file->WriteAt(0, "new", 3);
        // The block ends right after this, which closes the file, so the check below reads through
        // the path what really arrived on disk.
        file->Flush();
    }
    EXPECT_EQ(ReadBytes(path), "new");
}

TEST(RandomAccessFileTest, AFileOpenedForReadingIsNeverChanged) {
    ScratchFolder folder;
    const auto path = folder.path() / "package.zip";
    WriteBytes(path, "the package");
    const auto file = OpenRandomAccessFile(path.string(), FileAccess::Read);
    EXPECT_EQ(ReadAll(*file), "the package");
    EXPECT_THROW(file->WriteAt(0, "X", 1), PackageError);
    EXPECT_THROW(file->Truncate(3), PackageError);
    // Read again through the path, not the open file, to show that the refused calls left the
    // bytes on disk alone.
    EXPECT_EQ(ReadBytes(path), "the package");
}

TEST(RandomAccessFileTest, WhatIsNoFileToOpenIsAClearError) {
    ScratchFolder folder;
    std::filesystem::create_directory(folder.path() / "folder");
    const struct {
        std::string name;
        std::string expected;
    } cases[] = {
        {"missing.zip", "cannot open"},
        {"folder", ""},  // refused at the open or as no regular file, as the system has it
    };
    for (const auto& testCase : cases) {
        // Asking for write access must not create the missing file: both ways of opening have to
        // fail.
        for (const FileAccess access : {FileAccess::Read, FileAccess::ReadWrite}) {
            const std::string path = (folder.path() / testCase.name).string();
            try {
                OpenRandomAccessFile(path, access);
                // Reached only when the open did not throw. It records the failure without leaving
                // the loop, so the remaining cases still run.
                ADD_FAILURE() << "opened " << testCase.name;
            } catch (const PackageError& error) {
                // The message must name the full path, so that whoever reads it can tell which
                // file was meant.
                EXPECT_THAT(error.what(), HasSubstr(path));
                EXPECT_THAT(error.what(), HasSubstr(testCase.expected));
            }
        }
    }
}

}  // namespace
}  // namespace arvendel::sequence::tests
