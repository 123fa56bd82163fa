// The whole worker against the loopback HTTP server: the download through the
// real transfer engine, then the installation, and the end of the update.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "download_url.h"
#include "http_test_server.h"
#include "run_update.h"
#include "file_layer.h"
#include "update_log.h"
#include "test_packages.h"
#include "window_recorder.h"
#include "zip_test_writer.h"

namespace arvendel::sequence::tests {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

// The recorder notes each call on the window as one line of text, and these four are the status
// texts. kInstalling also marks where InstallOperations starts its cut, so a changed wording must
// be changed here too.
constexpr const char* kDownloading = "text downloading";
constexpr const char* kInstalling = "text installing";
constexpr const char* kFailed = "text install-failed";
constexpr const char* kDone = "text install-done";

// One worker run after another against a loopback server, with the window replaced by a recorder.
// Each test queues a reply with Serve, calls RunUpdate, then reads the recorded operations, the
// program folder and the package file.
class RunUpdateTest : public testing::Test {
  protected:
    // Both folders must exist before a run and are handed over with a trailing separator, because
    // file names are appended to them directly: the package path is temporaryFolder +
    // "Arvendel.zip".
    RunUpdateTest() : ports_(transfer::PlatformTransferPorts(&recorder_.messageBoxes())) {
        std::filesystem::create_directories(program());
        std::filesystem::create_directories(temporary());
        job_.progressBar = &recorder_.progressBar();
        job_.statusBar = &recorder_.statusBar();
        job_.statusText = &recorder_.statusText();
        job_.dialogWindow = &recorder_.finishNotice();
        job_.programFolder = program().string() + kPathSeparator;
        environment_.transferPorts = &ports_;
        environment_.packageUrl = server_.Url("/download.php?id=1");
        environment_.packageKey = PublisherKeyHex();
        environment_.temporaryFolder = temporary().string() + kPathSeparator;
    }

    std::filesystem::path program() const { return root_.path() / "program"; }
    std::filesystem::path temporary() const { return root_.path() / "temp"; }
    std::filesystem::path package() const { return temporary() / "Arvendel.zip"; }

    // Queues one reply for one request, so it is called once before each RunUpdate that reaches
    // the server. Content-Length is taken from the body, so the reply counts as complete.
    void Serve(const std::string& status, const std::string& body) {
        server_.Enqueue({testsupport::HttpResponse(
            status, {"Content-Length: " + std::to_string(body.size())}, body)});
    }

    // The operations from the installation's first on.
    std::vector<std::string> InstallOperations() const {
        // The list is held in a local so that both iterators belong to the same vector. If the
        // installation was not reached, find gives the end and the result is empty, which fails
        // the comparisons below.
        const auto all = recorder_.Operations();
        return {std::find(all.begin(), all.end(), kInstalling), all.end()};
    }

    ScratchFolder root_;
    testsupport::HttpTestServer server_;
    // Declared before ports_, which the constructor builds from this recorder's message boxes;
    // members are initialised in the order of their declaration.
    window::WindowRecorder recorder_;
    transfer::TransferPorts ports_;
    // Kept for the whole test: a test that runs RunUpdate in a loop reuses the same job, including
    // the packagePath an earlier run wrote into it.
    UpdateJob job_;
    UpdateEnvironment environment_;
};

TEST_F(RunUpdateTest, DownloadsInstallsAndReportsTheEnd) {
    testsupport::ZipTestWriter writer;
    // Two entries, a folder and a file in it. They account for the total of 2 and the two progress
    // steps expected below, so progress counts entries, not the 50000 bytes.
    writer.AddDirectory("bin/").AddFile("bin/Arvendel.exe", std::string(50000, 'A'));
    Serve("HTTP/1.0 200 OK", Signed(writer.Build()));

    EXPECT_EQ(RunUpdate(&job_, environment_), 1u);

    // RunUpdate fills in packagePath itself; the fixture leaves it unset.
    EXPECT_EQ(job_.packagePath, environment_.temporaryFolder + "Arvendel.zip");
    // An assertion that stops the test, since the next lines read element 0.
    ASSERT_EQ(server_.Requests().size(), 1u);
    EXPECT_THAT(server_.Requests()[0], StartsWith("GET /download.php?id=1 HTTP/1.0\r\n"));
    EXPECT_THAT(server_.Requests()[0], HasSubstr("\r\nUser-Agent: Arvendel Update\r\n"));
    const auto operations = recorder_.Operations();
    ASSERT_FALSE(operations.empty());
    EXPECT_EQ(operations.front(), kDownloading);
    // The engine named the package file in status part 1.
    EXPECT_THAT(operations, testing::Contains("status.name " + job_.packagePath));
    // The last three operations mark a success: the done text, the hidden status bar, then
    // "finished" sent to the dialog window.
    EXPECT_THAT(InstallOperations(), ElementsAre(kInstalling, "progress.show 0", "progress.total 2",
                                                 "progress.advance 1", "progress.advance 2", kDone,
                                                 "status.hide", "finished"));
    EXPECT_EQ(ReadBytes(program() / "bin" / "Arvendel.exe"), std::string(50000, 'A'));
    // An installed package is deleted, so that the next start does not find it as a left-over.
    EXPECT_FALSE(std::filesystem::exists(package()));
}

// The same ending as above but without "finished", which needs a dialog window. The signed package
// is empty as well: a total of 0, no progress step, and still a success with result 1.
TEST_F(RunUpdateTest, WithoutADialogWindowNothingIsSent) {
    job_.dialogWindow = nullptr;
    Serve("HTTP/1.0 200 OK", Signed(testsupport::ZipTestWriter().Build()));
    EXPECT_EQ(RunUpdate(&job_, environment_), 1u);
    EXPECT_THAT(InstallOperations(), ElementsAre(kInstalling, "progress.show 0", "progress.total 0",
                                                 kDone, "status.hide"));
}

// A package that an earlier run left in the temporary folder, a server that
// answers 404, and the release record of the program folder.
struct StaleCase {
    std::string name;
    // The content of Arvendel.release before the run; without a value no such file is written.
    std::optional<std::string> record;
    // The release number signed into the left-over package, which is compared with the record.
    ReleaseNumber staleRelease;
    bool installed;
    std::optional<std::string> recordAfter;
};

// A 404 leaves the package file untouched, and the installation then judges it as if it had just
// arrived. An equal or newer release is installed and its number recorded; an older one is
// refused.
TEST_F(RunUpdateTest, ServerErrorChecksThePackageLeftByAnEarlierRunAgainstTheRecord) {
    const std::vector<StaleCase> cases{
        {"NoRecord", std::nullopt, {{1, 0, 0, 0}}, true, "1.0.0.0\n"},
        {"Equal", "1.0.0.0\n", {{1, 0, 0, 0}}, true, "1.0.0.0\n"},
        {"Newer", "1.0.0.0\n", {{1, 0, 0, 1}}, true, "1.0.0.1\n"},
        {"DamagedRecord", "1,0\n", {{1, 0, 0, 0}}, true, "1.0.0.0\n"},
        {"Older", "2.0.0.0\n", {{1, 9, 9, 9}}, false, "2.0.0.0\n"},
    };
    for (const StaleCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Emptied for each case, because the whole folder is compared below: left.txt from
        // DamagedRecord would otherwise still lie there when Older expects the record alone.
        std::filesystem::remove_all(program());
        std::filesystem::create_directories(program());
        if (testCase.record) {
            WriteBytes(program() / "Arvendel.release", *testCase.record);
        }
        WriteBytes(package(),
                   Signed(testsupport::ZipTestWriter().AddFile("left.txt", "over").Build(),
                          PublisherSecretKey(), testCase.staleRelease));
        // InstallOperations cuts at the first kInstalling, so operations kept from the previous
        // case would be compared in place of this one's.
        recorder_.Clear();
        Serve("HTTP/1.0 404 Not Found", "gone");

        EXPECT_EQ(RunUpdate(&job_, environment_), testCase.installed ? 1u : 0u);

        const auto operations = recorder_.Operations();
        // An error status from a server that did answer opens no message box, unlike a connection
        // that fails.
        EXPECT_EQ(std::count_if(operations.begin(), operations.end(),
                                [](const std::string& op) { return op.starts_with("message "); }),
                  0);
        // The exact content expected in the program folder, path to bytes, so a stray or missing
        // file fails the case too.
        std::map<std::string, std::string> after;
        if (testCase.recordAfter) {
            after["Arvendel.release"] = *testCase.recordAfter;
        }
        if (testCase.installed) {
            after["left.txt"] = "over";
            // The parentheses around the vector are needed: the preprocessor would take the commas
            // inside the braces as separating macro arguments.
            EXPECT_EQ(
                InstallOperations(),
                (std::vector<std::string>{kInstalling, "progress.show 0", "progress.total 1",
                                          "progress.advance 1", kDone, "status.hide", "finished"}));
        } else {
            // The refusal comes before the progress bar is touched, hence no progress lines. The
            // reason names the package's release first, then the recorded one.
            EXPECT_EQ(InstallOperations(),
                      (std::vector<std::string>{kInstalling, kFailed,
                                                "status.failure older-release 1.9.9.9 2.0.0.0"}));
        }
        EXPECT_EQ(ProgramFiles(program()), after);
        // Installed or refused for good: it is not tried again.
        EXPECT_FALSE(std::filesystem::exists(package()));
    }
}

// With no left-over package the server's status becomes the reason. Neither "status.hide" nor
// "finished" follows, so the dialog stays open with the reason in view.
TEST_F(RunUpdateTest, ServerErrorWithoutPackageFailsAndKeepsTheDialogOpen) {
    Serve("HTTP/1.0 404 Not Found", "gone");
    EXPECT_EQ(RunUpdate(&job_, environment_), 0u);
    EXPECT_THAT(InstallOperations(),
                ElementsAre(kInstalling, kFailed, "status.failure server-status 404"));
    EXPECT_TRUE(Snapshot(program()).empty());
}

TEST_F(RunUpdateTest, BadSignatureFailsWithNothingInstalledAndThePackageKept) {
    // A well-formed zip that never went through Signed. It is reported as wrong-key, not as
    // not-a-package, and the file stays in the temporary folder, unlike one refused as an older
    // release.
    const std::string unsignedPackage = testsupport::ZipTestWriter().AddFile("x", "y").Build();
    Serve("HTTP/1.0 200 OK", unsignedPackage);
    EXPECT_EQ(RunUpdate(&job_, environment_), 0u);
    EXPECT_THAT(InstallOperations(), ElementsAre(kInstalling, kFailed, "status.failure wrong-key"));
    EXPECT_TRUE(Snapshot(program()).empty());
    EXPECT_EQ(ReadBytes(package()), unsignedPackage);
}

// A refused connection is reported twice: the transfer engine opens one message box, and the
// installation then fails because no package file is there.
TEST_F(RunUpdateTest, NoServerShowsTheEnginesMessageThenFails) {
    environment_.packageUrl =
        "http://127.0.0.1:" + std::to_string(testsupport::HttpTestServer::RefusedPort()) +
        "/download.php?id=1";
    EXPECT_EQ(RunUpdate(&job_, environment_), 0u);
    const auto operations = recorder_.Operations();
    EXPECT_EQ(std::count_if(operations.begin(), operations.end(),
                            [](const std::string& op) { return op.starts_with("message "); }),
              1);
    EXPECT_THAT(InstallOperations(), ElementsAre(kInstalling, kFailed, "status.failure no-package"));
}

// Every failure ends with one line saying why, in place of the figures: the
// cause, with what it names.
struct ReasonCase {
    std::string name;
    // What the server answers; no status: nothing listens.
    std::optional<std::string> status;
    // Not used when status has no value, since no reply is queued then.
    std::string body;
    // A package left by an earlier run, and the release record.
    std::optional<std::string> leftOver;
    std::optional<std::string> record;
    // The last operation expected, with the name, status or release numbers that belong to the
    // cause.
    std::string failure;
};

// Compares just the last two operations, because the causes are found at different stages: a
// damaged entry may come to light after progress has been shown, a wrong key before.
TEST_F(RunUpdateTest, EachFailureEndsWithItsReasonAcrossTheStatusBar) {
    testsupport::ZipTestEntry damaged;
    damaged.name = "data/app.dat";
    damaged.data = std::string(5000, 'd');
    // The checksum is set by hand instead of being computed from the 5000 bytes, which makes this
    // the entry that the DamagedEntry case expects to be named, although first.txt comes before
    // it.
    damaged.crc32 = 0x12345678;
    const std::string app = testsupport::ZipTestWriter().AddFile("Arvendel.exe", "new").Build();
    const std::vector<ReasonCase> cases{
        {"NotFound", "HTTP/1.0 404 Not Found", "gone", std::nullopt, std::nullopt,
         "status.failure server-status 404"},
        {"ServerError", "HTTP/1.0 503 Service Unavailable", "later", std::nullopt, std::nullopt,
         "status.failure server-status 503"},
        {"Refused", std::nullopt, "", std::nullopt, std::nullopt, "status.failure no-package"},
        {"HtmlPage", "HTTP/1.0 200 OK", "<html><body>Moved</body></html>", std::nullopt,
         std::nullopt, "status.failure not-a-package"},
        {"AnotherKey", "HTTP/1.0 200 OK", Signed(app, StrangerSecretKey()), std::nullopt,
         std::nullopt, "status.failure wrong-key"},
        {"OlderRelease", "HTTP/1.0 200 OK", Signed(app, PublisherSecretKey(), {{1, 5, 0, 0}}),
         std::nullopt, "2.0.0.0\n", "status.failure older-release 1.5.0.0 2.0.0.0"},
        {"DamagedEntry", "HTTP/1.0 200 OK",
         Signed(testsupport::ZipTestWriter().AddFile("first.txt", "1").Add(damaged).Build()),
         std::nullopt, std::nullopt, "status.failure damaged-package data/app.dat"},
        // The status names the cause only when no package can be had: a
        // package left by an earlier run is judged on its own.
        {"LeftOverWithAnotherKeyAfter404", "HTTP/1.0 404 Not Found", "gone",
         Signed(app, StrangerSecretKey()), std::nullopt, "status.failure wrong-key"},
    };
    for (const ReasonCase& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::filesystem::remove_all(program());
        std::filesystem::create_directories(program());
        // A package refused for its key stays on disk, so it is removed here to let each case
        // start with no package or with the left-over it names. Removing a file that is not there
        // is no error.
        std::filesystem::remove(package());
        if (testCase.record) {
            WriteBytes(program() / "Arvendel.release", *testCase.record);
        }
        if (testCase.leftOver) {
            WriteBytes(package(), *testCase.leftOver);
        }
        if (testCase.status) {
            // Set again for each case, because Refused points the address at a port where nothing
            // listens and the cases after it need the server back.
            environment_.packageUrl = server_.Url("/download.php?id=1");
            Serve(*testCase.status, testCase.body);
        } else {
            // No reply is queued on this path: nothing would fetch it, and it would be waiting for
            // the request of the next case.
            environment_.packageUrl =
                "http://127.0.0.1:" + std::to_string(testsupport::HttpTestServer::RefusedPort()) +
                "/download.php?id=1";
        }
        recorder_.Clear();

        EXPECT_EQ(RunUpdate(&job_, environment_), 0u);
        const auto operations = InstallOperations();
        // Guards the index below: size() is unsigned, so size() - 2 on a shorter list would wrap
        // to a huge number.
        ASSERT_GE(operations.size(), 2u);
        EXPECT_EQ(operations[operations.size() - 2], kFailed);
        EXPECT_EQ(operations.back(), testCase.failure);
    }
}

// The log's lines, kept in memory.
class MemoryLogFile : public LogFile {
  public:
    explicit MemoryLogFile(std::vector<std::string>& lines) : lines_(lines) {}
    // Expects one line per call. A text of 30 characters gives substr(20, 9): the 20 of the time
    // go, and so does the one character that ends the line. A text shorter than 20 characters
    // would make substr throw.
    void Write(std::string_view text) override {
        // Each line after its time ("2026-12-19 16:40:01 ", 20 characters).
        lines_.emplace_back(text.substr(20, text.size() - 21));
    }

  private:
    std::vector<std::string>& lines_;
};

// Compares the complete log of each run, in order, so an extra note fails the case as much as a
// missing one.
TEST_F(RunUpdateTest, TheLogNotesTheAddressTheServersAnswerAndTheEnd) {
    const std::string signedPackage =
        Signed(testsupport::ZipTestWriter().AddFile("left.txt", "over").Build());
    struct Case {
        std::string name;
        std::string status;
        std::string body;
        // Whether signedPackage is placed in the temporary folder before the run, as if an earlier
        // run had left it.
        bool leftOver;
        std::vector<std::string> notes;
    };
    const std::string address = "package address: " + server_.Url("/download.php?id=1");
    // In NothingAfter404 the log gives the server's answer and the missing file as two notes,
    // whereas the status bar shows the 404 alone as the reason.
    const std::vector<Case> cases{
        {"Installed", "HTTP/1.0 200 OK", signedPackage, false,
         {address, "installed; the update succeeded"}},
        // A 4xx, and the package an earlier run left is installed: a
        // success, and the log says whose package it was.
        {"LeftOverAfter404", "HTTP/1.0 404 Not Found", "gone", true,
         {address, "the server answered 404; the package file was left as it was",
          "installed the package left by an earlier run; the update succeeded"}},
        {"NothingAfter404", "HTTP/1.0 404 Not Found", "gone", false,
         {address, "the server answered 404; the package file was left as it was",
          "failed: there is no package at " + environment_.temporaryFolder + "Arvendel.zip"}},
    };
    // The program folder is not emptied between cases. LeftOverAfter404 installs the same package
    // again over the record left by the first case, which works because an equal release is
    // accepted.
    for (const Case& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        std::filesystem::remove(package());
        if (testCase.leftOver) {
            WriteBytes(package(), signedPackage);
        }
        // Declared before the log, so it is destroyed after the log that writes into it.
        std::vector<std::string> lines;
        UpdateLog log(std::make_unique<MemoryLogFile>(lines));
        // The log lives for one pass of the loop, so the environment must be pointed at the new
        // one before each run.
        environment_.log = &log;
        Serve(testCase.status, testCase.body);
        RunUpdate(&job_, environment_);
        EXPECT_EQ(lines, testCase.notes);
    }
}

}  // namespace
}  // namespace arvendel::sequence::tests
