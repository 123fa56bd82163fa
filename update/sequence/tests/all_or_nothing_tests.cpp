// All or nothing: an installation that fails at any entry, or that is cut off
// at any step of its commit, leaves the program folder exactly as it was
// (contents, times and permissions), or after a finished commit exactly as
// the new version; never a mix.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "all_or_nothing_support.h"
#include "child_process.h"
#include "file_layer.h"
#include "folder_commit.h"
#include "install_package.h"
#include "package_error.h"
#include "package_staging.h"
#include "test_packages.h"
#include "zip_test_writer.h"

namespace arvendel::sequence::tests {
namespace {

using testsupport::ZipTestEntry;
using testsupport::ZipTestWriter;

// The release record is written at the time of the installation; two
// installations of one package differ there and nowhere else.
FolderState WithoutRecordTime(FolderState state) {
    // The state arrives as a copy, so the caller's map keeps its time. A folder without a record,
    // such as the old version here, comes back unchanged.
    const auto record = state.find(std::string(kReleaseRecordName));
    if (record != state.end()) {
        record->second = "record " + record->second.substr(record->second.rfind(' ') + 1);
    }
    return state;
}

// One way to spoil an entry. `breakIt` changes the entry before it is added to the archive, so the
// package is signed with the damage in it and gets past the signature; `reason` is a part of the
// message the installation must give.
struct FailureCase {
    std::string name;
    std::function<void(ZipTestEntry&)> breakIt;
    std::string reason;
};

class FailureAtEachEntryTest : public testing::TestWithParam<FailureCase> {};

TEST_P(FailureAtEachEntryTest, LeavesTheFolderAsItWas) {
    const FailureCase& testCase = GetParam();
    // Breaking entry 0 shows a refusal before anything was staged, breaking entry 4 one after four
    // good entries were. Each round has a fixture of its own, so leftovers of one round cannot
    // hide in the next.
    for (int broken = 0; broken < kFiveEntries; ++broken) {
        SCOPED_TRACE("entry " + std::to_string(broken));
        ProgramFolderFixture fixture;
        fixture.WriteOldVersion();
        const FolderState before = fixture.State();
        const std::string package = FiveEntryPackage(broken, testCase.breakIt);
        std::string reason;
        EXPECT_FALSE(fixture.Install(package, &reason));
        EXPECT_THAT(reason, testing::HasSubstr(testCase.reason)) << reason;
        EXPECT_EQ(fixture.State(), before);
        // The package lies beside the program folder, outside what State covers, so it needs its
        // own check that a failed installation leaves it as it was.
        EXPECT_EQ(ReadBytes(fixture.PackagePath()), package);
    }
}

// The last argument turns each case's name into the suffix of its test name, so the names must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FailureAtEachEntryTest,
    testing::Values(
        FailureCase{"CrcMismatch", [](ZipTestEntry& entry) { entry.crc32 = 0x12345678; },
                    "CRC-32 mismatch"},
        FailureCase{"CorruptDeflateData",
                    [](ZipTestEntry& entry) {
                        entry.rawData = std::string("\xff\xff\xff\xff\xff\xff\xff\xff", 8);
                    },
                    "corrupt deflate data"},
        FailureCase{"LeadsOutOfTheFolder",
                    [](ZipTestEntry& entry) { entry.name = "../" + entry.name; },
                    "leads out of the program folder"},
        FailureCase{"TakesTheJournalsName",
                    [](ZipTestEntry& entry) { entry.name = std::string(kJournalName); },
                    "damaged package"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// Every reserved name is refused as an entry, as the release record is.
TEST(ReservedNamesTest, NoEntryMayTakeOne) {
    for (const std::string_view name : kReservedNames) {
        // A name can be taken as a file, as a folder, or as a folder holding something. The
        // trailing slash of the second form later selects AddDirectory.
        for (const std::string& entry :
             {std::string(name), std::string(name) + "/", std::string(name) + "/inside"}) {
            SCOPED_TRACE(entry);
            ProgramFolderFixture fixture;
            fixture.WriteOldVersion();
            const FolderState before = fixture.State();
            ZipTestWriter writer;
            // A good entry goes in first. Were it installed before the reserved name is met,
            // app.dat would differ and the comparison of states would show it.
            writer.AddFile("app.dat", "new");
            if (entry.ends_with('/')) {
                writer.AddDirectory(entry);
            } else {
                writer.AddFile(entry, "x");
            }
            std::string reason;
            EXPECT_FALSE(fixture.Install(Signed(writer.Build()), &reason));
            EXPECT_THAT(reason, testing::HasSubstr("damaged package"));
            EXPECT_EQ(fixture.State(), before);
        }
    }
}

// The commit cut off after each of its steps (as a killed process leaves it),
// then the next start's recovery: exactly the old version. Cut off after the
// journal was marked done: exactly the new version.
TEST(CutOffCommitTest, RecoveryLeavesExactlyTheOldOrTheNewVersion) {
    ProgramFolderFixture reference;
    reference.WriteOldVersion();
    // With -1 no entry number matches, so `breakIt` is not called; that is what allows an empty
    // function here.
    ASSERT_TRUE(reference.Install(FiveEntryPackage(-1, {}), nullptr));
    const FolderState newVersion = WithoutRecordTime(reference.State());

    // The number of steps is known only once a package has been staged, so the loop has no bound
    // of its own and ends in its body. With a plan of 3 steps, cut runs from 0 to 4; std::min
    // keeps the last round within the plan.
    for (std::size_t cut = 0;; ++cut) {
        SCOPED_TRACE("cut after step " + std::to_string(cut));
        ProgramFolderFixture fixture;
        fixture.WriteOldVersion();
        const FolderState oldVersion = fixture.State();
        const CommitPlan plan = fixture.Stage(FiveEntryPackage(-1, {}));
        BeginCommit(fixture.Folder(), plan);
        const std::size_t steps = std::min(cut, plan.steps.size());
        for (std::size_t index = 0; index < steps; ++index) {
            ApplyStep(fixture.Folder(), plan, index);
        }
        // Undone is expected even when every step was applied. What decides is the journal's mark,
        // not how far the moves came: as long as it is not marked done, recovery goes back to the
        // old version.
        EXPECT_EQ(RecoverInterruptedCommit(fixture.Folder()), Recovery::Undone);
        EXPECT_EQ(fixture.State(), oldVersion);
        // A second start finds nothing left to do.
        EXPECT_EQ(RecoverInterruptedCommit(fixture.Folder()), Recovery::Nothing);
        if (cut > plan.steps.size()) {
            break;
        }
    }

    ProgramFolderFixture finished;
    finished.WriteOldVersion();
    const CommitPlan plan = finished.Stage(FiveEntryPackage(-1, {}));
    BeginCommit(finished.Folder(), plan);
    for (std::size_t index = 0; index < plan.steps.size(); ++index) {
        ApplyStep(finished.Folder(), plan, index);
    }
    // Marked done, then cut off before the backup was put in place.
    WriteBytes(std::filesystem::path(ReservedPath(finished.Folder(), kJournalName)),
               FormatPlan(plan, true));
    // The same steps as in a full cut above, but with the journal rewritten as complete. Recovery
    // now has to go forward, and the result must equal what an uninterrupted installation of the
    // same package left in the reference folder.
    EXPECT_EQ(RecoverInterruptedCommit(finished.Folder()), Recovery::Finished);
    EXPECT_EQ(WithoutRecordTime(finished.State()), newVersion);
}

TEST(CutOffCommitTest, AStagingAreaWithoutJournalIsRemoved) {
    ProgramFolderFixture fixture;
    fixture.WriteOldVersion();
    const FolderState before = fixture.State();
    // Staging without BeginCommit leaves a staging area and no journal, as a process killed before
    // its commit would. The returned plan is not needed.
    fixture.Stage(FiveEntryPackage(-1, {}));
    EXPECT_EQ(RecoverInterruptedCommit(fixture.Folder()), Recovery::StagingRemoved);
    EXPECT_EQ(fixture.State(), before);
}

// Recovery must not guess from a journal it cannot read: it throws and leaves the text in place,
// byte for byte. The last text differs from the two before it in having no closing "open" line, so
// a journal cut short is refused as well.
TEST(CutOffCommitTest, ADamagedJournalStopsAndIsKept) {
    ProgramFolderFixture fixture;
    fixture.WriteOldVersion();
    const auto journal = std::filesystem::path(ReservedPath(fixture.Folder(), kJournalName));
    for (const std::string& text :
         {std::string("garbage\n"), std::string("Arvendel commit 1\ninstall\nf zz\nopen\n"),
          std::string("Arvendel commit 1\ninstall\nf 2e2e\nopen\n"),
          std::string("Arvendel commit 1\ninstall\nf 61\n")}) {
        WriteBytes(journal, text);
        EXPECT_THROW(RecoverInterruptedCommit(fixture.Folder()), PackageError) << text;
        EXPECT_EQ(ReadBytes(journal), text);
        // The program's start does not end on it, and keeps it too.
        RecoverAtStart(fixture.Folder());
        EXPECT_EQ(ReadBytes(journal), text);
    }
}

// The program's start mends a commit that a killed run left before the
// window even opens.
TEST(CutOffCommitTest, TheProgramsStartUndoesACutOffCommit) {
    ProgramFolderFixture fixture;
    fixture.WriteOldVersion();
    const FolderState oldVersion = fixture.State();
    const CommitPlan plan = fixture.Stage(FiveEntryPackage(-1, {}));
    // BeginCommit and a single step leave a commit that is neither untouched nor finished.
    // RecoverAtStart must give the same result as RecoverInterruptedCommit does in the tests
    // above.
    BeginCommit(fixture.Folder(), plan);
    ApplyStep(fixture.Folder(), plan, 0);
    RecoverAtStart(fixture.Folder());
    EXPECT_EQ(fixture.State(), oldVersion);
}

// A package large enough that a kill lands inside its staging or its commit:
// many small files, half of them replacing old ones.
constexpr int kManyFiles = 300;

std::string ManyFilesPackage() {
    ZipTestWriter writer;
    for (int i = 0; i < kManyFiles; ++i) {
        // Letters repeat after 26 files, so f0 and f26 hold the same 1000 bytes. The old files
        // begin with "old ", so old and new contents of a name still differ.
        writer.AddFile("files/f" + std::to_string(i) + ".txt",
                       std::string(1000, static_cast<char>('a' + i % 26)));
    }
    return Signed(writer.Build());
}

void WriteManyOldFiles(const std::filesystem::path& program) {
    // One time for all of them, the same in every fixture.
    static const auto written = std::filesystem::file_time_type::clock::now();
    std::filesystem::create_directories(program / "files");
    // Only even numbers get an old file: f0, f2 up to f298, 150 in all. Installing the package
    // thus replaces 150 files and adds the other 150.
    for (int i = 0; i < kManyFiles; i += 2) {
        const auto path = program / "files" / ("f" + std::to_string(i) + ".txt");
        WriteBytes(path, "old " + std::to_string(i));
        std::filesystem::last_write_time(path, written);
    }
}

std::size_t CountIn(const std::filesystem::path& folder) {
    // The folder may not exist yet, and the child process changes it during the count. With the
    // error code form a failure ends the loop instead of throwing, and a missing folder counts as
    // 0.
    std::error_code error;
    std::size_t count = 0;
    for (auto item = std::filesystem::directory_iterator(folder, error);
         !error && item != std::filesystem::directory_iterator(); item.increment(error)) {
        ++count;
    }
    return count;
}

// A moment to kill the child at. `reached` is polled from the test while the child runs, so it may
// come true a little late, or not at all if the child finishes first; the test accepts both.
struct KillPoint {
    std::string name;
    // Watches the program folder (and the time since the start) for the
    // moment to kill.
    std::function<bool(const std::filesystem::path&, std::chrono::milliseconds)> reached;
};

// The paths in which `after` differs from `expected`, a few of them.
std::string Differences(const FolderState& expected, const FolderState& after) {
    std::string text;
    std::size_t shown = 0;
    const auto note = [&](const std::string& path, const char* how) {
        // The count goes on past five while the text stops growing. Seven differences give five
        // paths and then " and 2 more"; equal states give an empty text.
        if (++shown <= 5) {
            text += (text.empty() ? "" : ", ") + path + " " + how;
        }
    };
    for (const auto& [path, contents] : expected) {
        const auto found = after.find(path);
        if (found == after.end()) {
            note(path, "missing");
        } else if (found->second != contents) {
            note(path, "differs");
        }
    }
    // Paths held by both states were compared in the first loop, so only those unknown to
    // `expected` are left to report here.
    for (const auto& [path, contents] : after) {
        if (expected.count(path) == 0) {
            note(path, "extra");
        }
    }
    return text + (shown > 5 ? " and " + std::to_string(shown - 5) + " more" : "");
}

std::vector<KillPoint> KillPoints() {
    std::vector<KillPoint> points;
    const auto staging = [](const std::filesystem::path& program) {
        return program / std::string(kStagingName);
    };
    for (const std::size_t staged : {1, 40, 150, 299}) {
        // The closure is kept in the returned list and outlives this function, so it captures by
        // value. It asks for "at least" because the child may stage several files between two
        // polls and step over the exact number.
        points.push_back({"staged " + std::to_string(staged),
                          [=](const std::filesystem::path& program, std::chrono::milliseconds) {
                              return CountIn(staging(program) / "new") >= staged;
                          }});
    }
    points.push_back({"journal written", [=](const std::filesystem::path& program,
                                             std::chrono::milliseconds) {
                          return std::filesystem::exists(program / std::string(kJournalName));
                      }});
    // Names in the "old" part of the staging area show how far the commit has come. The package
    // replaces 150 old files, so a threshold of 100 still lies within it.
    for (const std::size_t aside : {1, 30, 100}) {
        points.push_back({"moved aside " + std::to_string(aside),
                          [=](const std::filesystem::path& program, std::chrono::milliseconds) {
                              return CountIn(staging(program) / "old") >= aside;
                          }});
    }
    points.push_back({"backup in place", [](const std::filesystem::path& program,
                                            std::chrono::milliseconds) {
                          return std::filesystem::exists(program / std::string(kBackupName));
                      }});
    // These points look at the clock alone and can land between the moments that the folder's
    // contents reveal.
    for (const int milliseconds : {5, 20, 60, 150, 400}) {
        points.push_back({"after " + std::to_string(milliseconds) + " ms",
                          [=](const std::filesystem::path&, std::chrono::milliseconds elapsed) {
                              return elapsed.count() >= milliseconds;
                          }});
    }
    return points;
}

// The installation in a child process, killed at each point, then the next
// start's recovery: exactly the old version or exactly the new one.
TEST(KilledInstallationTest, TheNextStartLeavesExactlyTheOldOrTheNewVersion) {
    // The child is looked up beside the running test program, so it must have been built into the
    // same folder.
    const std::string child = TestProgramFolder() + kPathSeparator +
                              (kPathSeparator == '\\' ? "install_child.exe" : "install_child");
    const std::string package = ManyFilesPackage();
    ProgramFolderFixture reference;
    reference.WriteOldVersion();
    WriteManyOldFiles(reference.Path());
    const FolderState oldVersion = WithoutRecordTime(reference.State());
    ASSERT_TRUE(reference.Install(package, nullptr));
    const FolderState newVersion = WithoutRecordTime(reference.State());

    for (const KillPoint& point : KillPoints()) {
        SCOPED_TRACE(point.name);
        ProgramFolderFixture fixture;
        fixture.WriteOldVersion();
        WriteManyOldFiles(fixture.Path());
        WriteBytes(fixture.PackagePath(), package);
        const auto start = std::chrono::steady_clock::now();
        {
            // The block ends the child's object before recovery starts. Kill waits for the process
            // to end, so recovery does not work on a folder that the child is still changing. The
            // loop polls without a pause in order to catch short-lived states.
            ChildProcess installation(child, {fixture.PackagePath().string(), fixture.Folder(),
                                              PublisherKeyHex()});
            while (installation.Running()) {
                const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
                    std::chrono::steady_clock::now() - start);
                if (point.reached(fixture.Path(), elapsed)) {
                    installation.Kill();
                    break;
                }
            }
        }
        // The returned value is not checked, as it depends on where the kill landed. What counts
        // is the folder afterwards.
        RecoverInterruptedCommit(fixture.Folder());
        const FolderState after = WithoutRecordTime(fixture.State());
        EXPECT_TRUE(after == oldVersion || after == newVersion)
            << "a mix of the two versions: " << testing::PrintToString(after.size()) << " items; "
            << "against the old one " << Differences(oldVersion, after) << "; against the new one "
            << Differences(newVersion, after);
    }
}

// The plan holds a step of each kind used here and a name with a space and a line break in it.
// Such a name must come back whole although the journal is a text made of lines.
TEST(CommitPlanTest, ATextRoundTrips) {
    CommitPlan plan;
    plan.steps.push_back({StepKind::Folder, {"docs"}});
    plan.steps.push_back({StepKind::File, {"docs", "read me\n.txt"}});
    plan.steps.push_back({StepKind::Remove, {"old.dll"}});
    plan.steps.push_back({StepKind::RemoveFolder, {"gone"}});
    plan.steps.push_back({StepKind::File, {"x"}, 7});
    for (const bool restore : {false, true}) {
        plan.restore = restore;
        for (const bool complete : {false, true}) {
            // Starting from the opposite value makes the test fail if ParsePlan leaves the flag
            // untouched.
            bool parsedComplete = !complete;
            const CommitPlan parsed = ParsePlan(FormatPlan(plan, complete), &parsedComplete);
            EXPECT_EQ(parsedComplete, complete);
            EXPECT_EQ(parsed.restore, restore);
            // An ASSERT, since the loop below indexes the parsed steps by the plan's count and
            // would read past the end of a shorter list.
            ASSERT_EQ(parsed.steps.size(), plan.steps.size());
            for (std::size_t i = 0; i < plan.steps.size(); ++i) {
                EXPECT_EQ(parsed.steps[i].kind, plan.steps[i].kind);
                EXPECT_EQ(parsed.steps[i].components, plan.steps[i].components);
                EXPECT_EQ(parsed.steps[i].fromBackup, plan.steps[i].fromBackup);
            }
        }
    }
}

}  // namespace
}  // namespace arvendel::sequence::tests
