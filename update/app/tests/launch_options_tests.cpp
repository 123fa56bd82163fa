// The command line and the answer to --version, before any window exists.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch_options.h"
#include "scratch_folder.h"
#include "version_report.h"

namespace arvendel::app {
namespace {

// One command line and the two flags it must yield. The name becomes the end of the test's name,
// so it has to be unique in the suite and keep to letters, digits and underscores.
struct LaunchCase {
    const char* name;
    std::vector<std::string> arguments;
    bool showVersion;
    bool restorePrevious;
};

class LaunchOptionsTest : public ::testing::TestWithParam<LaunchCase> {};

// Both flags are checked in every case, so an argument that sets the wrong flag in addition to its
// own fails too.
TEST_P(LaunchOptionsTest, KnownArgumentsAreReadAndOthersIgnored) {
    const LaunchOptions options = ParseLaunchOptions(GetParam().arguments);
    EXPECT_EQ(options.showVersion, GetParam().showVersion);
    EXPECT_EQ(options.restorePrevious, GetParam().restorePrevious);
}

// The last case shows that the two known arguments do not exclude each other: both flags come back
// set, and the choice between them is left to the caller.
INSTANTIATE_TEST_SUITE_P(
    Arguments, LaunchOptionsTest,
    ::testing::Values(LaunchCase{"none", {}, false, false},
                      LaunchCase{"version", {"--version"}, true, false},
                      LaunchCase{"restore", {"--restore-previous"}, false, true},
                      LaunchCase{"unknown_ones_around", {"/S", "--version", "--later-option"}, true,
                                 false},
                      LaunchCase{"only_unknown", {"--verbose", "-v", ""}, false, false},
                      // Whole arguments only, in their exact spelling.
                      LaunchCase{"near_misses", {"--versions", "-version", "--VERSION", "version"},
                                 false, false},
                      LaunchCase{"both", {"--restore-previous", "--version"}, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

constexpr const char* kKey = "142fc9332b528b2569b3959c33991f222d52fed1ea8abb0657fed09c9d084508";

TEST(VersionReport, NamesVersionAddressTheKeysFirst16DigitsAndTheRelease) {
    // This comparison covers the whole report, which fixes the order of the lines and the closing
    // newline. The one after it looks only at the ending, the line that changes when no release is
    // recorded.
    EXPECT_EQ(VersionReport({"2.1", "http://updates.example.com/download.php?id=1", kKey,
                             "2.0.0.0"}),
              "Update 2.1\n"
              "Package address: http://updates.example.com/download.php?id=1\n"
              "Package key: 142fc9332b528b25...\n"
              "Installed release: 2.0.0.0\n");
    EXPECT_THAT(VersionReport({"2.1", "http://a.example/download.php?id=1", kKey, std::nullopt}),
                ::testing::EndsWith("Installed release: none recorded\n"));
}

struct RecordCase {
    const char* name;
    const char* record;  // null: no record file
    std::optional<std::string> shown;
};

class BuiltVersionFactsTest : public ::testing::TestWithParam<RecordCase> {};

// The record decides only the installed release. The key and the version must be there even when
// the record is absent or damaged; they are held to a length and to not being empty, so a build
// with another key still passes.
TEST_P(BuiltVersionFactsTest, ReadTheRecordedReleaseOfTheProgramFolder) {
    testsupport::ScratchFolder folder;
    if (GetParam().record != nullptr) {
        testsupport::WriteBytes(folder.path() / "Arvendel.release", GetParam().record);
    }
    const VersionFacts facts = BuiltVersionFacts(folder.path().string() + "/");
    EXPECT_EQ(facts.installedRelease, GetParam().shown);
    EXPECT_EQ(facts.packageKey.size(), 64u);
    EXPECT_FALSE(facts.updateVersion.empty());
}

INSTANTIATE_TEST_SUITE_P(Records, BuiltVersionFactsTest,
                         ::testing::Values(RecordCase{"four_parts", "2.0.0.0\n", "2.0.0.0"},
                                           RecordCase{"short_form", "2.1", "2.1.0.0"},
                                           RecordCase{"none", nullptr, std::nullopt},
                                           RecordCase{"damaged", "two\n", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace arvendel::app
