// Linux platform code: the run's log in a shared temporary folder: made the
// user's own with mode 0600, emptied each run, and never written through a
// link or into a file with another name.
#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "test_packages.h"
#include "update_log.h"

namespace arvendel::sequence::tests {
namespace {

struct LogFileCase {
    const char* name;
    // Prepares the folder before the run; the log's path is given.
    std::function<void(const std::filesystem::path& folder, const std::string& log)> before;
    bool opened;
};

class UpdateLogPosixTest : public testing::TestWithParam<LogFileCase> {};

TEST_P(UpdateLogPosixTest, OpensOnlyAFileOfItsOwn) {
    ScratchFolder folder;
    const std::string log = (folder.path() / kUpdateLogName).string();
    WriteBytes(folder.path() / "victim.txt", "keep");
    GetParam().before(folder.path(), log);

    {
        UpdateLog updateLog(folder.path().string() + "/");
        EXPECT_EQ(updateLog.Open(), GetParam().opened);
        updateLog.Note("Downloading Arvendel.zip...");
    }
    // Whatever the log refused, the file it led to is untouched.
    EXPECT_EQ(ReadBytes(folder.path() / "victim.txt"), "keep");
    if (GetParam().opened) {
        struct stat status {};
        ASSERT_EQ(lstat(log.c_str(), &status), 0);
        EXPECT_TRUE(S_ISREG(status.st_mode));
        EXPECT_EQ(status.st_mode & 0777, 0600u);
        // Rewritten: only this run's line, after its time.
        EXPECT_THAT(ReadBytes(log),
                    testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} "
                                          "Downloading Arvendel\\.zip\\.\\.\\.\n"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UpdateLogPosixTest,
    testing::Values(
        LogFileCase{"Fresh", [](const auto&, const auto&) {}, true},
        LogFileCase{"LastRunsLogOpenToAll",
                    [](const auto&, const std::string& log) {
                        WriteBytes(log, "an earlier run's lines\n");
                        chmod(log.c_str(), 0666);
                    },
                    true},
        LogFileCase{"SymbolicLink",
                    [](const std::filesystem::path& folder, const std::string& log) {
                        std::filesystem::create_symlink(folder / "victim.txt", log);
                    },
                    false},
        LogFileCase{"DanglingSymbolicLink",
                    [](const std::filesystem::path& folder, const std::string& log) {
                        std::filesystem::create_symlink(folder / "made-through-the-link", log);
                    },
                    false},
        LogFileCase{"HardLink",
                    [](const std::filesystem::path& folder, const std::string& log) {
                        std::filesystem::create_hard_link(folder / "victim.txt", log);
                    },
                    false},
        LogFileCase{"Folder",
                    [](const auto&, const std::string& log) {
                        std::filesystem::create_directory(log);
                    },
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UpdateLogPosix, NoLinkTargetIsMade) {
    ScratchFolder folder;
    std::filesystem::create_symlink(folder.path() / "made-through-the-link",
                                    folder.path() / kUpdateLogName);
    UpdateLog log(folder.path().string() + "/");
    log.Note("line");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "made-through-the-link"));
}

}  // namespace
}  // namespace arvendel::sequence::tests
