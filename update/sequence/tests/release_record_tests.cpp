// The record of the installed release: read, written and replaced whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "file_layer.h"
#include "package_error.h"
#include "release_number.h"
#include "release_record.h"
#include "test_packages.h"

namespace arvendel::sequence::tests {
namespace {

// Puts chosen bytes in the record's place in a scratch folder and checks what ReadReleaseRecord
// makes of them, then what WriteReleaseRecord leaves there. Reading reports a missing or malformed
// record as nullopt instead of throwing, while writing throws PackageError if it cannot replace
// what is there. Snapshots of the whole folder also reveal leftovers beside the record.
struct ReleaseCase {
    std::string text;
    std::optional<ReleaseNumber> release;
};

class ReleaseRecordTest : public testing::Test {
  protected:
    std::string Folder() const { return folder_.path().string() + kPathSeparator; }
    std::filesystem::path RecordPath() const { return folder_.path() / "Arvendel.release"; }

    ScratchFolder folder_;
};

TEST_F(ReleaseRecordTest, ReadsAReleaseAndALineEndOrCountsAsNone) {
    // Missing parts count as 0, so "2.1" is 2.1.0.0. A lone "\r" is no line end, and 65536 is one
    // more than a part can hold. Text that starts with a valid release but goes on after the line
    // end is refused as a whole. The binary case passes its length because a null byte comes
    // first.
    const std::vector<ReleaseCase> cases{
        {"1.2.3.4\n", ReleaseNumber{{1, 2, 3, 4}}},
        {"1.2.3.4\r\n", ReleaseNumber{{1, 2, 3, 4}}},
        {"1.2.3.4", ReleaseNumber{{1, 2, 3, 4}}},
        {"2.1\n", ReleaseNumber{{2, 1, 0, 0}}},
        {"", std::nullopt},
        {"\n", std::nullopt},
        {"1.2.3.4\n\n", std::nullopt},
        {"1.2.3.4\r", std::nullopt},
        {"release 1.2.3.4\n", std::nullopt},
        {"1.2.3.4.5\n", std::nullopt},
        {"65536\n", std::nullopt},
        {std::string(1000, '1'), std::nullopt},
        {"1.2.3.4\n" + std::string(100, ' '), std::nullopt},
        {std::string("\x00\x01\x02", 3), std::nullopt},
    };
    for (const ReleaseCase& testCase : cases) {
        WriteBytes(RecordPath(), testCase.text);
        EXPECT_EQ(ReadReleaseRecord(Folder()), testCase.release) << '"' << testCase.text << '"';
    }
}

TEST_F(ReleaseRecordTest, MissingOrUnreadableRecordCountsAsNone) {
    EXPECT_EQ(ReadReleaseRecord(Folder()), std::nullopt);
    // A folder of that name exists but cannot be read as a file.
    std::filesystem::create_directory(RecordPath());
    EXPECT_EQ(ReadReleaseRecord(Folder()), std::nullopt);
}

TEST_F(ReleaseRecordTest, WritesFourPartsAndALineEndLeavingNothingElse) {
    WriteReleaseRecord(Folder(), ReleaseNumber{{2, 1, 0, 0}});
    EXPECT_EQ(Snapshot(folder_.path()),
              (std::map<std::string, std::string>{{"Arvendel.release", "2.1.0.0\n"}}));
    // Longer than the new text, so writing over it without truncating would leave its tail behind.
    WriteBytes(RecordPath(), "a damaged record that is longer than a release");
    WriteReleaseRecord(Folder(), ReleaseNumber{{3, 0, 0, 65535}});
    EXPECT_EQ(Snapshot(folder_.path()),
              (std::map<std::string, std::string>{{"Arvendel.release", "3.0.0.65535\n"}}));
    EXPECT_EQ(ReadReleaseRecord(Folder()), (ReleaseNumber{{3, 0, 0, 65535}}));
}

TEST_F(ReleaseRecordTest, RecordThatCannotBeReplacedFailsAndStays) {
    std::filesystem::create_directory(RecordPath());
    // With a file inside, the folder cannot be removed as an empty one to make room for the
    // record.
    WriteBytes(RecordPath() / "inside", "kept");
    EXPECT_THROW(WriteReleaseRecord(Folder(), ReleaseNumber{{1, 0, 0, 0}}), PackageError);
    EXPECT_EQ(Snapshot(folder_.path()),
              (std::map<std::string, std::string>{{"Arvendel.release/", ""},
                                                  {"Arvendel.release/inside", "kept"}}));
}

}  // namespace
}  // namespace arvendel::sequence::tests
