// Resuming the package download: the state beside the partial package, read
// strictly; a download cut off by the server and continued at the next
// start, or started afresh when the body changed or cannot be continued;
// a download killed with the process; and the whole update around it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "download_package.h"
#include "download_state.h"
#include "download_url.h"
#include "file_layer.h"
#include "http_test_server.h"
#include "partial_download.h"
#include "ranged_body.h"
#include "run_update.h"
#include "test_packages.h"
#include "window_recorder.h"
#include "zip_test_writer.h"

namespace arvendel::sequence::tests {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::Not;
using testsupport::RangedBody;
using testsupport::RangedReply;

constexpr const char* kDate = "Sat, 19 Dec 2026 10:00:00 GMT";

TEST(DownloadStateTest, ATextRoundTrips) {
    const std::vector<DownloadState> states = {
        {"http://update.example/Arvendel.zip", {"\"5f3a-1c2b\"", true, 123456}},
        {"https://cdn.example/a b/Arvendel.zip?x=1", {"\"v\"", true, std::nullopt}},
        {"http://update.example/Arvendel.zip", {kDate, false, 18446744073709551615ull}},
        {"http://update.example/Arvendel.zip", {"", false, 99}},
        {"http://update.example/Arvendel.zip", {"", false, std::nullopt}},
    };
    for (const DownloadState& state : states) {
        const std::string text = FormatDownloadState(state);
        SCOPED_TRACE(text);
        const std::optional<DownloadState> parsed = ParseDownloadState(text);
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->address, state.address);
        EXPECT_EQ(parsed->validator.text, state.validator.text);
        EXPECT_EQ(parsed->validator.entityTag, state.validator.entityTag);
        EXPECT_EQ(parsed->validator.completeLength, state.validator.completeLength);
    }
    EXPECT_EQ(FormatDownloadState(states[0]),
              "Arvendel partial download 1\naddress http://update.example/Arvendel.zip\n"
              "entity-tag \"5f3a-1c2b\"\nlength 123456\n");
}

TEST(DownloadStateTest, EveryOtherFormIsNoState) {
    const std::string head = "Arvendel partial download 1\naddress http://u.example/p.zip\n";
    const std::vector<std::string> texts = {
        "",
        head,
        head + "entity-tag \"v\"\nlength 5",
        head + "entity-tag \"v\"\nlength 5\n\n",
        head + "entity-tag \"v\"\nlength 5\nextra 1\n",
        "Arvendel partial download 2\naddress http://u.example/p.zip\nentity-tag \"v\"\n"
        "length 5\n",
        "Arvendel partial download 1\r\naddress http://u.example/p.zip\nentity-tag \"v\"\n"
        "length 5\n",
        "Arvendel partial download 1\naddress \nentity-tag \"v\"\nlength 5\n",
        "Arvendel partial download 1\naddress http://u.example/\tp.zip\nentity-tag \"v\"\n"
        "length 5\n",
        "Arvendel partial download 1\naddress " + std::string(2049, 'a') +
            "\nentity-tag \"v\"\nlength 5\n",
        head + "entity-tag v\nlength 5\n",
        head + "entity-tag W/\"v\"\nlength 5\n",
        head + "entity-tag \"v\r\"\nlength 5\n",
        head + "entity-tag \"" + std::string(300, 'v') + "\"\nlength 5\n",
        head + "last-modified " + kDate + "\nlength unknown\n",
        head + "last-modified \nlength 5\n",
        head + "validator \"v\"\nlength 5\n",
        head + "entity-tag \"v\"\nlength -5\n",
        head + "entity-tag \"v\"\nlength 5x\n",
        head + "entity-tag \"v\"\nlength 18446744073709551616\n",
        head + "entity-tag \"v\"\nlength  5\n",
        head + "entity-tag \"v\"\nsize 5\n",
        head + std::string("entity-tag \"v\"\nlength 5\0\n", 26),
        head + "entity-tag \"v\"\nlength 5\n" + std::string(5000, '#'),
    };
    for (const std::string& text : texts) {
        EXPECT_FALSE(ParseDownloadState(text).has_value()) << text;
    }
}

// A package server on the loopback interface and a temporary folder: runs
// of the download, one after another, as successive starts of Update.
class ResumeTest : public testing::Test {
  public:
    ResumeTest() : ports_(transfer::PlatformTransferPorts(&recorder_.messageBoxes())) {
        fs::create_directories(temporary());
        fs::create_directories(program());
        environment_.transferPorts = &ports_;
        environment_.packageUrl = server_.Url("/Arvendel.zip");
        environment_.packageKey = PublisherKeyHex();
        environment_.temporaryFolder = temporary().string() + kPathSeparator;
    }

    fs::path temporary() const { return root_.path() / "temp"; }
    fs::path program() const { return root_.path() / "program"; }
    fs::path package() const { return temporary() / kPackageFileName; }
    fs::path partial() const { return temporary() / kPartialPackageFileName; }
    fs::path state() const { return temporary() / kDownloadStateFileName; }

    // One start's download against `served`; its outcome.
    DownloadOutcome Download(const RangedBody& served) {
        server_.Enqueue(RangedReply(served));
        const std::size_t before = server_.Requests().size();
        UpdateJob job;
        DownloadOutcome outcome;
        EXPECT_TRUE(DownloadPackage(&job, environment_, &outcome));
        const std::vector<std::string> requests = server_.Requests();
        lastRequests_.assign(requests.begin() + static_cast<std::ptrdiff_t>(before),
                             requests.end());
        return outcome;
    }
    // What lies in the temporary folder besides the log.
    std::map<std::string, std::string> Left() const { return Snapshot(temporary()); }

    ScratchFolder root_;
    testsupport::HttpTestServer server_;
    window::WindowRecorder recorder_;
    transfer::TransferPorts ports_;
    UpdateEnvironment environment_;
    std::vector<std::string> lastRequests_;
};

// A body with no repeats, so that a byte in the wrong place shows.
std::string Body(std::size_t size, char seed) {
    std::string body(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        body[i] = static_cast<char>(seed + (i * 31 + i / 251) % 61);
    }
    return body;
}

// Cut off by the server at several points, then continued: the package is
// whole, the second start asked only for the rest, and on the wire the two
// starts together brought one package.
TEST_F(ResumeTest, ADownloadCutOffByTheServerContinuesAtTheNextStart) {
    const std::string body = Body(600000, 'a');
    for (const std::size_t cut : {std::size_t{1}, std::size_t{4096}, std::size_t{300001},
                                  std::size_t{540000}, std::size_t{599999}}) {
        SCOPED_TRACE(cut);
        fs::remove_all(temporary());
        fs::create_directories(temporary());
        for (const bool byDate : {false, true}) {
            SCOPED_TRACE(byDate ? "by date" : "by entity tag");
            RangedBody served{body, byDate ? "" : "\"v1\"", true, cut,
                              byDate ? kDate : ""};
            const DownloadOutcome first = Download(served);
            EXPECT_TRUE(first.keptPartial);
            EXPECT_FALSE(fs::exists(package()));
            EXPECT_EQ(ReadBytes(partial()), body.substr(0, cut));
            EXPECT_TRUE(fs::exists(state()));

            served.cutAfter.reset();
            const DownloadOutcome second = Download(served);
            EXPECT_TRUE(second.continued);
            EXPECT_FALSE(second.keptPartial);
            ASSERT_EQ(lastRequests_.size(), 1u);
            EXPECT_THAT(lastRequests_[0],
                        HasSubstr("\r\nRange: bytes=" + std::to_string(cut) + "-\r\n"));
            EXPECT_THAT(lastRequests_[0], HasSubstr(std::string("\r\nIf-Range: ") +
                                                    (byDate ? kDate : "\"v1\"") + "\r\n"));
            // The second start brought exactly the rest: the 206 of
            // bytes cut.. of the whole.
            EXPECT_EQ(ReadBytes(package()), body);
            EXPECT_EQ(Left().size(), 1u);
        }
    }
}

// When the second start cannot continue, it starts from zero, and what it
// then installs is one body, never a mix of two.
TEST_F(ResumeTest, ADownloadThatCannotBeContinuedStartsAfresh) {
    const std::string body = Body(200000, 'a');
    const std::string other = Body(200000, 'A');
    struct Case {
        const char* name;
        RangedBody first;
        // Done between the two starts.
        std::function<void(ResumeTest&)> between;
        RangedBody second;
        // The second start's requests carry a Range line.
        bool ranged;
        std::string after;
        std::size_t requests;
    };
    const auto keep = [](ResumeTest&) {};
    const std::vector<Case> cases = {
        {"the validator changed", {body, "\"v1\"", true, 150000}, keep, {other, "\"v2\""}, true,
         other, 1},
        {"the date changed", {body, "", true, 150000, kDate}, keep,
         {other, "", true, std::nullopt, "Sun, 20 Dec 2026 10:00:00 GMT"}, true, other, 1},
        {"no validator", {body, "", true, 150000}, keep, {body, "\"v1\""}, false, body, 1},
        {"a weak validator", {body, "W/\"v1\"", true, 150000}, keep, {body, "W/\"v1\""}, false,
         body, 1},
        {"ranges no longer served", {body, "\"v1\"", true, 150000}, keep,
         {body, "\"v1\"", false}, true, body, 1},
        {"the body is now shorter than the part", {body, "\"v1\"", true, 150000}, keep,
         {body.substr(0, 100000), "\"v1\""}, true, body.substr(0, 100000), 2},
        {"a bad state", {body, "\"v1\"", true, 150000},
         [](ResumeTest& test) { WriteBytes(test.state(), "Arvendel partial download 1\nnot\n"); },
         {body, "\"v1\""}, false, body, 1},
        {"a state too long", {body, "\"v1\"", true, 150000},
         [](ResumeTest& test) {
             WriteBytes(test.state(), ReadBytes(test.state()) + std::string(5000, ' '));
         },
         {body, "\"v1\""}, false, body, 1},
        {"no state", {body, "\"v1\"", true, 150000},
         [](ResumeTest& test) { fs::remove(test.state()); }, {body, "\"v1\""}, false, body, 1},
        {"the part is gone", {body, "\"v1\"", true, 150000},
         [](ResumeTest& test) { fs::remove(test.partial()); }, {body, "\"v1\""}, false, body, 1},
        {"another package address", {body, "\"v1\"", true, 150000},
         [](ResumeTest& test) {
             test.environment_.packageUrl = test.server_.Url("/other/Arvendel.zip");
         },
         {body, "\"v1\""}, false, body, 1},
        {"cut off before the body", {body, "\"v1\"", true, 0}, keep, {body, "\"v1\""}, false,
         body, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(temporary());
        fs::create_directories(temporary());
        environment_.packageUrl = server_.Url("/Arvendel.zip");
        Download(c.first);
        c.between(*this);
        const DownloadOutcome second = Download(c.second);
        EXPECT_FALSE(second.continued);
        ASSERT_EQ(lastRequests_.size(), c.requests);
        if (c.ranged) {
            EXPECT_THAT(lastRequests_[0], HasSubstr("\r\nRange: bytes=150000-\r\n"));
        } else {
            EXPECT_THAT(lastRequests_[0], Not(HasSubstr("Range:")));
        }
        // A second request, after a refused continuation, asks afresh.
        if (c.requests == 2) {
            EXPECT_THAT(lastRequests_[1], Not(HasSubstr("Range:")));
        }
        EXPECT_EQ(ReadBytes(package()), c.after);
        EXPECT_EQ(Left().size(), 1u);
    }
}

// A signed package of one stored file: two of them differ in their bytes
// but not in their length.
std::string StoredPackage(char seed) {
    testsupport::ZipTestEntry entry;
    entry.name = "Arvendel.exe";
    entry.data = Body(120000, seed);
    entry.method = testsupport::ZipMethod::Stored;
    return Signed(testsupport::ZipTestWriter().Add(entry).Build());
}

// The whole update: a cut-off download is never installed, the next start
// continues and installs it; a continued package that fails its check goes
// with its state, and the start after that fetches it afresh.
TEST_F(ResumeTest, TheUpdateInstallsOnlyAWholePackageAndDropsABadContinuedOne) {
    const std::string good = StoredPackage('a');
    WriteBytes(program() / "Arvendel.exe", "old");
    UpdateJob job;
    job.statusBar = &recorder_.statusBar();
    job.programFolder = program().string() + kPathSeparator;

    server_.Enqueue(RangedReply({good, "\"v1\"", true, 100000}));
    EXPECT_EQ(RunUpdate(&job, environment_), 0u);
    EXPECT_EQ(recorder_.Operations().back(), "status.failure no-package");
    EXPECT_EQ(ReadBytes(program() / "Arvendel.exe"), "old");
    EXPECT_TRUE(fs::exists(partial()));

    // The server now sends other bytes under the same validator: the stitched
    // package fails its check and goes.
    const std::string stranger = StoredPackage('A');
    ASSERT_EQ(stranger.size(), good.size());
    server_.Enqueue(RangedReply({stranger, "\"v1\""}));
    EXPECT_EQ(RunUpdate(&job, environment_), 0u);
    EXPECT_EQ(ReadBytes(program() / "Arvendel.exe"), "old");
    EXPECT_TRUE(Left().empty()) << Left().begin()->first;

    server_.Enqueue(RangedReply({good, "\"v1\"", true, 100000}));
    EXPECT_EQ(RunUpdate(&job, environment_), 0u);
    server_.Enqueue(RangedReply({good, "\"v1\""}));
    const std::size_t before = server_.Requests().size();
    EXPECT_EQ(RunUpdate(&job, environment_), 1u);
    EXPECT_THAT(server_.Requests()[before], HasSubstr("\r\nRange: bytes=100000-\r\n"));
    EXPECT_EQ(ReadBytes(program() / "Arvendel.exe"), Body(120000, 'a'));
    EXPECT_TRUE(Left().empty()) << Left().begin()->first;
}

// Killed while the body arrives, at several points: the next start continues
// from what reached the disk, and the package is whole.
TEST_F(ResumeTest, ADownloadKilledWithUpdateContinuesAtTheNextStart) {
    const std::string child = TestProgramFolder() + kPathSeparator +
                              (kPathSeparator == '\\' ? "download_child.exe" : "download_child");
    const std::string body = Body(1200000, 'a');
    // The engine gathers writes into blocks of 256 KiB: when the server stops
    // sending, up to one block has not reached the disk.
    constexpr std::size_t kBlock = 256 * 1024;
    for (const std::size_t sent : {std::size_t{0}, std::size_t{300000}, std::size_t{800000},
                                   std::size_t{1100000}}) {
        SCOPED_TRACE(sent);
        fs::remove_all(temporary());
        fs::create_directories(temporary());
        testsupport::ScriptedReply stalled = RangedReply({body, "\"v1\"", true, sent});
        stalled.ending = testsupport::ScriptedReply::Ending::Stall;
        server_.Enqueue(stalled);
        {
            ChildProcess download(child, {environment_.packageUrl, temporary().string()});
            // Killed once the state is there and the package has stopped
            // growing for a while: the child then waits for bytes that never
            // come.
            const auto start = std::chrono::steady_clock::now();
            auto steadySince = start;
            std::uintmax_t seen = 0;
            for (;;) {
                std::error_code failed;
                const std::uintmax_t size = fs::file_size(package(), failed);
                const auto now = std::chrono::steady_clock::now();
                if (failed || size != seen || !fs::exists(state())) {
                    seen = failed ? 0 : size;
                    steadySince = now;
                } else if (now - steadySince > std::chrono::milliseconds(400) &&
                           size + kBlock > sent) {
                    break;
                }
                ASSERT_TRUE(download.Running());
                ASSERT_LT(now - start, std::chrono::seconds(30));
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            download.Kill();
        }
        server_.ReleaseStalls();
        const std::uintmax_t onDisk = fs::file_size(package());
        EXPECT_LE(onDisk, sent);
        EXPECT_EQ(ReadBytes(package()), body.substr(0, onDisk));

        const DownloadOutcome next = Download({body, "\"v1\""});
        ASSERT_EQ(lastRequests_.size(), 1u);
        if (onDisk == 0) {
            EXPECT_THAT(lastRequests_[0], Not(HasSubstr("Range:")));
        } else {
            EXPECT_TRUE(next.continued);
            EXPECT_THAT(lastRequests_[0],
                        HasSubstr("\r\nRange: bytes=" + std::to_string(onDisk) + "-\r\n"));
        }
        EXPECT_EQ(ReadBytes(package()), body);
        EXPECT_EQ(Left().size(), 1u);
    }
}

}  // namespace
}  // namespace arvendel::sequence::tests
