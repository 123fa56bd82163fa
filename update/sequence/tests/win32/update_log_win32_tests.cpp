// Windows platform code: the run's log in a shared temporary folder: made
// anew each run with an access list that lets only the user in (and the
// system account).
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "test_packages.h"
#include "update_log.h"
#include "user_only_access.h"

namespace arvendel::sequence::tests {
namespace {

TEST(UpdateLogWin32, RewritesTheLastRunsLogForTheUserAlone) {
    ScratchFolder folder;
    const std::string log = (folder.path() / kUpdateLogName).string();
    WriteBytes(log, "an earlier run's lines\n");
    {
        UpdateLog updateLog(folder.path().string() + "\\");
        ASSERT_TRUE(updateLog.Open());
        updateLog.Note("Installing Arvendel...");
    }
    EXPECT_THAT(ReadBytes(log),
                // GoogleTest's own simple expressions on Windows: \d, no counts.
                testing::MatchesRegex("\\d\\d\\d\\d-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "
                                      "Installing Arvendel\\.\\.\\.\n"));

    EXPECT_EQ(testsupport::UserOnlyAccessProblem((folder.path() / kUpdateLogName).wstring()), "");
}

}  // namespace
}  // namespace arvendel::sequence::tests
