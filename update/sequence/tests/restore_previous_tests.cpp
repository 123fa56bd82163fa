// Going back to the previous version: the old files and the old record come
// back, the release stepped back from is declined until a higher one arrives,
// and without a backup nothing changes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "all_or_nothing_support.h"
#include "folder_commit.h"
#include "install_package.h"
#include "restore_previous.h"
#include "window_recorder.h"
#include "zip_test_writer.h"

namespace arvendel::sequence::tests {
namespace {

using testsupport::ZipTestWriter;

std::string PackageOf(const ReleaseNumber& release, const std::string& text) {
    ZipTestWriter writer;
    writer.AddFile("app.dat", text).AddFile("fresh/added.txt", "added by " + text);
    writer.AddFile("kept/new.txt", "new in an old folder");
    return Signed(writer.Build(), PublisherSecretKey(), release);
}

class RestorePreviousTest : public testing::Test {
  protected:
    RestorePreviousTest() {
        fixture_.WriteOldVersion();
        // Gives the old version a record, so that there is a release number to come back.
        WriteBytes(fixture_.Path() / std::string(kReleaseRecordName), "1.0.0.0\n");
    }

    bool Restore() {
        // Clears what earlier calls recorded, so Operations() afterwards lists this call's texts
        // alone.
        recorder_.Clear();
        UpdateJob job;
        job.statusText = &recorder_.statusText();
        job.programFolder = fixture_.Folder();
        reason_.clear();
        return RestorePreviousVersion(&job, &reason_);
    }

    std::string Record() const {
        return ReadBytes(fixture_.Path() / std::string(kReleaseRecordName));
    }

    ProgramFolderFixture fixture_;
    window::WindowRecorder recorder_;
    std::string reason_;
};

TEST_F(RestorePreviousTest, PutsTheOldFilesBackAndDeclinesTheNewRelease) {
    FolderState before = fixture_.State();
    ASSERT_TRUE(fixture_.Install(PackageOf({{2, 0, 0, 0}}, "two"), &reason_)) << reason_;
    ASSERT_EQ(Record(), "2.0.0.0\n");

    ASSERT_TRUE(Restore()) << reason_;
    EXPECT_EQ(recorder_.Operations(),
              (std::vector<std::string>{"text restoring", "text restore-done"}));
    EXPECT_EQ(Record(), "1.0.0.0\ndeclined 2.0.0.0\n");
    FolderState after = fixture_.State();
    // The record now has an extra "declined" line and was checked on its own, so it is left out of
    // the comparison.
    before.erase(std::string(kReleaseRecordName));
    after.erase(std::string(kReleaseRecordName));
    EXPECT_EQ(after, before);

    // The backup is used up: a second return says so and changes nothing.
    const FolderState restored = fixture_.State();
    EXPECT_FALSE(Restore());
    EXPECT_EQ(recorder_.Operations(),
              (std::vector<std::string>{"text restoring", "text no-previous-version"}));
    EXPECT_EQ(fixture_.State(), restored);
}

TEST_F(RestorePreviousTest, TheDeclinedReleaseIsRefusedUntilAHigherOneArrives) {
    ASSERT_TRUE(fixture_.Install(PackageOf({{2, 0, 0, 0}}, "two"), &reason_)) << reason_;
    ASSERT_TRUE(Restore()) << reason_;
    const FolderState restored = fixture_.State();

    EXPECT_FALSE(fixture_.Install(PackageOf({{2, 0, 0, 0}}, "two"), &reason_));
    EXPECT_THAT(reason_, testing::HasSubstr("stepped back from"));
    EXPECT_EQ(fixture_.State(), restored);
    // The refused package is deleted too.
    EXPECT_FALSE(std::filesystem::exists(fixture_.PackagePath()));

    // One between the two is no step forward past the declined release.
    ASSERT_TRUE(fixture_.Install(PackageOf({{1, 5, 0, 0}}, "one and a half"), &reason_))
        << reason_;
    EXPECT_EQ(Record(), "1.5.0.0\ndeclined 2.0.0.0\n");

    ASSERT_TRUE(fixture_.Install(PackageOf({{2, 0, 0, 1}}, "two again"), &reason_)) << reason_;
    EXPECT_EQ(Record(), "2.0.0.1\n");
    EXPECT_EQ(ReadBytes(fixture_.Path() / "app.dat"), "two again");
}

TEST_F(RestorePreviousTest, ASecondInstallationReplacesTheBackup) {
    ASSERT_TRUE(fixture_.Install(PackageOf({{2, 0, 0, 0}}, "two"), &reason_)) << reason_;
    ASSERT_TRUE(fixture_.Install(PackageOf({{3, 0, 0, 0}}, "three"), &reason_)) << reason_;
    ASSERT_TRUE(Restore()) << reason_;
    EXPECT_EQ(ReadBytes(fixture_.Path() / "app.dat"), "two");
    EXPECT_EQ(ReadBytes(fixture_.Path() / "fresh" / "added.txt"), "added by two");
    EXPECT_EQ(Record(), "2.0.0.0\ndeclined 3.0.0.0\n");
}

TEST_F(RestorePreviousTest, WithoutABackupNothingChanges) {
    const FolderState before = fixture_.State();
    EXPECT_FALSE(Restore());
    EXPECT_THAT(reason_, testing::HasSubstr("no previous version"));
    EXPECT_EQ(recorder_.Operations(),
              (std::vector<std::string>{"text restoring", "text no-previous-version"}));
    EXPECT_EQ(fixture_.State(), before);
}

TEST_F(RestorePreviousTest, ADamagedBackupChangesNothing) {
    ASSERT_TRUE(fixture_.Install(PackageOf({{2, 0, 0, 0}}, "two"), &reason_)) << reason_;
    const auto plan = fixture_.Path() / std::string(kBackupName) / "plan";
    // The backup is still there but its plan cannot be read, so the window shows "restore-failed"
    // and not "no-previous-version".
    WriteBytes(plan, "not a plan\n");
    const FolderState before = fixture_.State();
    EXPECT_FALSE(Restore());
    EXPECT_EQ(recorder_.Operations(),
              (std::vector<std::string>{"text restoring", "text restore-failed"}));
    EXPECT_EQ(fixture_.State(), before);
}

}  // namespace
}  // namespace arvendel::sequence::tests
