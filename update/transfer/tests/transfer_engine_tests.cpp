// The engine's logic over a scripted client and clock, with the window
// recorder standing in for the update window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "active_transfers.h"
#include "download_url.h"
#include "fake_http_backend.h"
#include "window_recorder.h"

namespace arvendel::transfer {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using testing::FakeClock;
using testing::FakeHttpBackend;
using testing::FakeScript;

namespace fs = std::filesystem;

// Binary mode keeps CR LF pairs as they are. A missing file reads as an empty string, just like an
// empty one, so tests that care about existence ask fs::exists instead.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces whatever the file held. The temporary stream is destroyed at the end of the statement,
// which flushes and closes the file before a transfer opens the same path.
void WriteFile(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
}

// Gives each test its own directory, window recorder and clock, and the helpers that tie them to a
// scripted backend. A test usually builds a script, passes it through Client and Ports, calls
// DownloadUrl with a Request, and then compares the recorded window operations, the target file
// and the client's log. DownloadUrl returns when the transfer has ended, so these can be read
// straight after it.
class TransferEngineTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the path, so tests of this fixture running at the same time
        // in separate processes do not delete each other's files.
        dir_ = fs::temp_directory_path() /
               ("transfer_engine_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // An earlier run that broke off may have left files here, and a stale target would upset
        // the checks on existence and content.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code keeps a failed clean-up from throwing out of TearDown.
        fs::remove_all(dir_, ignored);
        // The registry outlives the fixture. An id left registered would count as a newer transfer
        // in a later test and silence its display, so the ids used here, 1 and 2, must be gone.
        EXPECT_FALSE(TheActiveTransfers().IsNewest(1));
        EXPECT_FALSE(TheActiveTransfers().IsNewest(2));
    }

    // The script is moved into the backend. A test that wants to change it afterwards has to go
    // through client->script(), and one that wants the log must keep its own pointer to the
    // client.
    std::shared_ptr<FakeHttpBackend> Client(FakeScript script) {
        return std::make_shared<FakeHttpBackend>(std::move(script));
    }
    // The ports borrow the fixture's message boxes by plain pointer and share its clock. Transfers
    // of one test therefore write into one list of operations, and loops call window_.Clear() to
    // start each case with an empty one.
    TransferPorts Ports(std::shared_ptr<FakeHttpBackend> client) {
        return TransferPorts{std::move(client), clock_, &window_.messageBoxes()};
    }
    // An empty targetPath selects memory mode, where the answer comes back in the result; any
    // other path selects file mode. The status bar shows displayName in memory mode and the target
    // path in file mode, so "page" appears in the memory tests alone.
    DownloadRequest Request(std::string targetPath, std::int32_t id = 1) {
        DownloadRequest request;
        request.url = "http://files.example:8080/get.php?id=1";
        request.targetPath = std::move(targetPath);
        request.transferId = id;
        request.progressBar = &window_.progressBar();
        request.statusBar = &window_.statusBar();
        request.displayName = "page";
        return request;
    }
    // Builds the path without creating the file.
    std::string Target(const char* name = "target.bin") const { return (dir_ / name).string(); }

    fs::path dir_;
    window::WindowRecorder window_;
    std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>();
};

// Three reads of a 10,000-byte body, the clock at 1,000, 1,500 and 4,000 ms.
FakeScript TenThousandBytes(FakeClock& clock) {
    FakeScript script;
    script.contentLength = 10000;
    // The first two pieces are exactly one read of 4,096 bytes long and the last holds the
    // remaining 1,808, so each piece takes one read.
    script.pieces = {std::string(4096, 'a'), std::string(4096, 'b'), std::string(1808, 'c')};
    // The transfer starts at 1,000 ms, and the first read happens at the same tick, so its elapsed
    // time is 0.
    clock.now = 1000;
    // The hook holds the clock by reference, so the clock must outlive every transfer that runs
    // this script.
    script.beforeRead = [&clock](std::size_t index) {
        static constexpr std::uint32_t kTicks[] = {1000, 1500, 4000, 4000};
        // Index 3 is the read that finds the end of the body. The bound keeps that one and any
        // later index on the last tick instead of running past the table.
        clock.now = kTicks[index < 3 ? index : 3];
    };
    return script;
}

// The percentage is cut, not rounded: 8,192 of 10,000 is 81.92 and shows as 81. The expected rates
// fit KiB divided by elapsed seconds plus one: 4 / 1 = 4.0 at the start, 8 / 1.5 = 5.3 after half
// a second, and 9.77 / 4 = 2.4 after three seconds. The added second also keeps the first rate, at
// no elapsed time, finite.
std::vector<std::string> TenThousandBytesDisplay(const std::string& name, bool fileMode) {
    std::vector<std::string> expected = {
        "progress.show 0",           "status.name " + name,
        "progress.total 10000",      "progress.advance 4096",
        "status.amount 4096 10000",  "status.percent 40",
        "status.rate 4.0",           "progress.advance 8192",
        "status.amount 8192 10000",  "status.percent 81",
        "status.rate 5.3",           "progress.advance 10000",
        "status.amount 10000 10000", "status.percent 100",
        "status.rate 2.4",           "progress.hide",
    };
    // A file transfer empties the status texts at its end, while a memory transfer leaves the last
    // ones standing.
    if (fileMode) {
        expected.push_back("status.clear");
    }
    return expected;
}

TEST_F(TransferEngineTest, FileModeWritesTheBodyAndShowsEveryStep) {
    auto client = Client(TenThousandBytes(*clock_));
    const DownloadResult result = DownloadUrl(Request(Target()), Ports(client));
    // In file mode the body goes to the target and the returned text stays empty, even on success.
    EXPECT_EQ(result.text, "");
    EXPECT_EQ(result.end, TransferEnd::Complete);
    EXPECT_EQ(result.status, 200u);
    EXPECT_EQ(result.bytes, 10000u);
    EXPECT_EQ(result.location, "");

    EXPECT_THAT(window_.Operations(), ElementsAreArray(TenThousandBytesDisplay(Target(), true)));
    EXPECT_EQ(ReadFile(Target()),
              std::string(4096, 'a') + std::string(4096, 'b') + std::string(1808, 'c'));
    // No read asks for more than 4,096 bytes, which is what the pieces of these scripts are cut
    // to.
    EXPECT_EQ(client->largestRead(), 4096u);
    // The two pairs of brackets in the log hold the request's headers and body, both empty here.
    // The request names no verb, so GET is the default.
    EXPECT_THAT(client->log(),
                ElementsAre("open GET http://files.example:8080/get.php?id=1 [] []", "close"));
}

TEST_F(TransferEngineTest, MemoryModeReturnsHeaderBlockAndBodyAndKeepsTheTexts) {
    FakeScript script = TenThousandBytes(*clock_);
    // The script holds the raw header text and the announced length separately. Both are given
    // here, so the returned text and the progress total agree.
    script.rawHeaders = "HTTP/1.0 200 OK\r\nContent-Length: 10000\r\n\r\n";
    auto client = Client(script);
    const DownloadResult result = DownloadUrl(Request(""), Ports(client));
    const std::string& text = result.text;

    EXPECT_EQ(text, script.rawHeaders + std::string(4096, 'a') + std::string(4096, 'b') +
                        std::string(1808, 'c'));
    EXPECT_THAT(window_.Operations(), ElementsAreArray(TenThousandBytesDisplay("page", false)));
    EXPECT_EQ(result.end, TransferEnd::Complete);
    // Memory mode must not create a file, not even under the name the other tests use.
    EXPECT_FALSE(fs::exists(Target()));
}

TEST_F(TransferEngineTest, MemoryModeBodyEndsAtItsFirstNulByte) {
    FakeScript script;
    // The header block is longer than one 4,096-byte read, which shows that it comes back whole
    // and is not bound by the size of the body buffer.
    script.rawHeaders = "HTTP/1.0 200 OK\r\nX-Long: " + std::string(5000, 'h') + "\r\n\r\n";
    // The explicit length 7 is needed because a string built from the bare literal would stop at
    // the NUL. The text keeps "abc" and drops "def" as well as the whole second piece "ghi".
    script.pieces = {std::string("abc\0def", 7), "ghi"};
    EXPECT_EQ(DownloadUrl(Request(""), Ports(Client(script))).text, script.rawHeaders + "abc");
}

TEST_F(TransferEngineTest, SendsTheRequestAsGiven) {
    struct Case {
        HttpVerb verb;
        const char* method;
    };
    // The verb is a number, and 0 to 6 are the known ones; 7 is used further down as the unknown
    // verb. The address goes to the backend unchanged, with its query and even its fragment.
    for (const Case& c : {Case{0, "POST"}, Case{1, "GET"}, Case{2, "HEAD"}, Case{3, "PUT"},
                          Case{4, "LINK"}, Case{5, "DELETE"}, Case{6, "UNLINK"}}) {
        // A new client for each verb keeps the log down to one request.
        auto client = Client(FakeScript{});
        DownloadRequest request = Request("");
        request.url = "http://host.example/a/b?x=1&y=2#frag";
        request.verb = c.verb;
        request.headers = "User-Agent: Arvendel Update";
        request.body = "q=1";
        DownloadUrl(request, Ports(client));
        EXPECT_THAT(client->log(), ElementsAre(std::string("open ") + c.method +
                                                   " http://host.example/a/b?x=1&y=2#frag"
                                                   " [User-Agent: Arvendel Update] [q=1]",
                                               "close"));
    }
}

// The routes and the timeouts of the ports go with every request.
TEST_F(TransferEngineTest, EveryRequestCarriesTheRoutesAndTimeoutsOfThePorts) {
    auto client = Client(FakeScript{});
    TransferPorts ports = Ports(client);
    // The route names the host and port of the address in Request. The test checks that it reaches
    // the backend, not that a connection follows it.
    ports.connectRoutes = {{"files.example", 8080, "127.0.0.1", 9000}};
    ports.timeouts.connect = std::chrono::milliseconds(1500);
    ports.timeouts.receive = std::chrono::milliseconds(2500);
    DownloadUrl(Request(""), ports);
    const HttpRequestDescription& sent = client->lastRequest();
    // This must stop the test on failure, since the next lines index the first route.
    ASSERT_EQ(sent.routes.size(), 1u);
    EXPECT_EQ(sent.routes[0].toHost, "127.0.0.1");
    EXPECT_EQ(sent.routes[0].toPort, 9000);
    EXPECT_EQ(sent.limits.connect, std::chrono::milliseconds(1500));
    EXPECT_EQ(sent.limits.receive, std::chrono::milliseconds(2500));
}

// The total: an announced length wins over expectedSize; with neither it is 0,
// and the percentage is never posted.
TEST_F(TransferEngineTest, TotalComesFromTheLengthElseFromExpectedSize) {
    struct Case {
        std::optional<std::uint32_t> contentLength;
        std::uint32_t expectedSize;
        std::vector<std::string> display;
    };
    // The body is 3,000 bytes in each case. Against an announced 2,000 the percentage is 150, so
    // it is not capped at 100; against the expected 4,000 it is 75. With a total of 0 there is
    // nothing to divide by. The rate is 3,000 / 1,024 = 2.9 throughout, since the clock stands
    // still.
    const std::vector<Case> cases = {
        {2000,
         50000,
         {"progress.total 2000", "progress.advance 3000", "status.amount 3000 2000",
          "status.percent 150", "status.rate 2.9"}},
        {std::nullopt,
         4000,
         {"progress.total 4000", "progress.advance 3000", "status.amount 3000 4000",
          "status.percent 75", "status.rate 2.9"}},
        {std::nullopt,
         0,
         {"progress.total 0", "progress.advance 3000", "status.amount 3000 0", "status.rate 2.9"}},
    };
    for (const Case& c : cases) {
        window_.Clear();
        FakeScript script;
        script.contentLength = c.contentLength;
        script.pieces = {std::string(3000, 'x')};
        DownloadRequest request = Request("");
        request.expectedSize = c.expectedSize;
        DownloadUrl(request, Ports(Client(script)));
        std::vector<std::string> ops = window_.Operations();
        // Two operations come before the compared part, the bar's showing and the name, and one
        // after it, the bar's hiding. The size has to be right before the iterators below may be
        // moved by those counts.
        ASSERT_EQ(ops.size(), 2 + c.display.size() + 1);
        EXPECT_EQ(std::vector<std::string>(ops.begin() + 2, ops.end() - 1), c.display);
    }
}

TEST_F(TransferEngineTest, NullControlsGetNothingAndTheOtherControlEverything) {
    const std::vector<std::string> full = TenThousandBytesDisplay(Target(), true);
    // Each prefix stands for one control. The expected list is the full one without the operations
    // that carry it, so the control that is left must still get everything in the same order.
    for (const char* missing : {"progress.", "status."}) {
        window_.Clear();
        DownloadRequest request = Request(Target());
        if (std::string(missing) == "progress.") {
            request.progressBar = nullptr;
        } else {
            request.statusBar = nullptr;
        }
        // Building the script again also sets the clock back to 1,000 ms. Otherwise the second
        // round would start at 4,000 and its rates would not match the full list.
        DownloadUrl(request, Ports(Client(TenThousandBytes(*clock_))));
        std::vector<std::string> expected;
        // rfind with position 0 can match at the very start alone, which makes it a test for a
        // prefix.
        std::copy_if(full.begin(), full.end(), std::back_inserter(expected),
                     [&](const std::string& op) { return op.rfind(missing, 0) != 0; });
        EXPECT_THAT(window_.Operations(), ElementsAreArray(expected)) << missing;
        // A missing control changes the display but not the download.
        EXPECT_EQ(ReadFile(Target()).size(), 10000u);
    }
}

// A second transfer that starts and ends during the first one's second read:
// it alone posts while it runs; afterwards the first posts positions and texts
// again, but neither its range nor the bar's showing.
TEST_F(TransferEngineTest, TheFirstTransferTakesOverWhenTheNewestEnds) {
    FakeScript first;
    first.contentLength = 8192;
    first.pieces = {std::string(4096, '1'), std::string(4096, '1')};
    FakeScript second;
    second.contentLength = 4096;
    second.pieces = {std::string(4096, '2')};
    auto secondClient = Client(second);
    // The second transfer runs to its end inside the first one's hook, on the same thread, so the
    // interleaving is the same on every run.
    first.beforeRead = [&](std::size_t index) {
        if (index == 1) {
            // The higher id 2 is registered last and so is the newest until this call returns. Its
            // end hides the bar and clears the texts, although the first transfer still has a
            // block to come.
            EXPECT_EQ(DownloadUrl(Request(Target("second.bin"), 2), Ports(secondClient)).text, "");
        }
    };
    DownloadUrl(Request(Target("first.bin"), 1), Ports(Client(first)));

    EXPECT_THAT(
        window_.Operations(),
        ElementsAre("progress.show 0", "status.name " + Target("first.bin"), "progress.total 8192",
                    "progress.advance 4096", "status.amount 4096 8192", "status.percent 50",
                    "status.rate 4.0",
                    // the second transfer
                    "progress.show 0", "status.name " + Target("second.bin"), "progress.total 4096",
                    "progress.advance 4096", "status.amount 4096 4096", "status.percent 100",
                    "status.rate 4.0", "progress.hide", "status.clear",
                    // the first again
                    "progress.advance 8192", "status.amount 8192 8192", "status.percent 100",
                    "status.rate 8.0", "progress.hide", "status.clear"));
    // Being overtaken for a while affects the display alone; both files are complete.
    EXPECT_EQ(ReadFile(Target("first.bin")), std::string(8192, '1'));
    EXPECT_EQ(ReadFile(Target("second.bin")), std::string(4096, '2'));
}

// While a later transfer is registered, an earlier one reads on but posts
// nothing, not even its end.
TEST_F(TransferEngineTest, AnOvertakenTransferPostsNothing) {
    FakeScript script;
    script.pieces = {"a", "b", "c"};
    script.beforeRead = [](std::size_t index) {
        if (index == 1) {
            // Registering the id by hand stands for a newer transfer that outlasts this one. It
            // comes after the first block, so the operations for "a" are the last ones recorded.
            TheActiveTransfers().Register(2);
        }
    };
    DownloadUrl(Request(Target()), Ports(Client(script)));
    // The registration was made by hand and has to be removed by hand. Left in place, it would
    // fail the check in TearDown and overtake the transfers of later tests.
    TheActiveTransfers().Unregister(2);
    EXPECT_THAT(window_.Operations(),
                ElementsAre("progress.show 0", "status.name " + Target(), "progress.total 0",
                            "progress.advance 1", "status.amount 1 0", "status.rate 0.0"));
    EXPECT_EQ(ReadFile(Target()), "abc");
}

// Two transfers with the same id both count as the newest; the end of the
// inner one removes both registrations, so the outer one posts nothing more.
TEST_F(TransferEngineTest, TransfersWithTheSameIdShareTheDisplayUntilEitherEnds) {
    FakeScript inner;
    inner.pieces = {"i"};
    auto innerClient = Client(inner);
    FakeScript outer;
    outer.pieces = {"o", "o"};
    outer.beforeRead = [&](std::size_t index) {
        if (index == 1) {
            // The inner transfer uses id 1 as well. It posts its own start and end on the shared
            // controls, and its unregistering takes away the outer one's entry, which the next
            // line confirms.
            DownloadUrl(Request("", 1), Ports(innerClient));
            EXPECT_FALSE(TheActiveTransfers().IsNewest(1));
        }
    };
    // The text begins with the header block the fake sends when the script gives none. The outer
    // transfer still reads both of its pieces; its second block and its end are missing from the
    // display alone.
    EXPECT_EQ(DownloadUrl(Request("", 1), Ports(Client(outer))).text, "HTTP/1.0 200 OK\r\n\r\noo");
    EXPECT_THAT(
        window_.Operations(),
        ElementsAre("progress.show 0", "status.name page", "progress.total 0", "progress.advance 1",
                    "status.amount 1 0", "status.rate 0.0", "progress.show 0", "status.name page",
                    "progress.total 0", "progress.advance 1", "status.amount 1 0",
                    "status.rate 0.0", "progress.hide"));
}

// Every exit of a transfer: how it ends, what it returns, what
// becomes of the target file, what the window is told; and on every exit the
// response that was opened is closed.
TEST_F(TransferEngineTest, EveryExitReleasesEverythingAndEndsAsPrescribed) {
    // Complete is the new body, Untouched the content from before the transfer, Partial the blocks
    // written before a failure, and Deleted no file at all.
    enum class File { Complete, Untouched, Partial, Deleted };
    struct Case {
        const char* name;
        // Changes the script, the request or the ports just before the transfer, so that each case
        // differs from a plain success in one point.
        std::function<void(FakeScript&, DownloadRequest&, TransferPorts&)> setup;
        TransferEnd end;
        File file;
        std::string message;  // empty: no message box
        // True if the transfer hides the bar at its end. An HTTP error, a lack of memory, a target
        // that does not open and a cancellation leave the display as it stands.
        bool displayRestored;
        // Whether the request went to the backend, and whether a response
        // came back open (and so must be closed once).
        bool sent;
        bool opened = true;
    };
    // Static storage lets the lambda below use the flag without capturing it, and keeps it alive
    // for as long as a request points to it.
    static const std::atomic<bool> kCancelled{true};
    // Errors begin at 400, so 399 still succeeds. The status above 2^31 would be negative as a
    // signed number and slip in below 400, so it must be compared unsigned. A buffer limit of
    // 4,095 is one byte short of a single read and fails before the target is touched, while
    // running out of memory during the body deletes the file. A network failure in the body keeps
    // what was written.
    const std::vector<Case> cases = {
        {"complete", [](FakeScript&, DownloadRequest&, TransferPorts&) {}, TransferEnd::Complete,
         File::Complete, "", true, true},
        {"status 404", [](FakeScript& s, DownloadRequest&, TransferPorts&) { s.status = 404; },
         TransferEnd::HttpError, File::Untouched, "", false, true},
        {"status 399 is a success",
         [](FakeScript& s, DownloadRequest&, TransferPorts&) { s.status = 399; },
         TransferEnd::Complete, File::Complete, "", true, true},
        {"status above 2^31",
         [](FakeScript& s, DownloadRequest&, TransferPorts&) { s.status = 0x80000001u; },
         TransferEnd::HttpError, File::Untouched, "", false, true},
        {"unreadable status",
         [](FakeScript& s, DownloadRequest&, TransferPorts&) { s.status = std::nullopt; },
         TransferEnd::NoStatus, File::Untouched, "", false, true},
        {"send refused",
         [](FakeScript& s, DownloadRequest&, TransferPorts&) { s.sendResult = false; },
         TransferEnd::NotSent, File::Untouched, "", true, true, false},
        {"opening fails",
         [](FakeScript& s, DownloadRequest&, TransferPorts&) { s.openFails = true; },
         TransferEnd::NetworkFailure, File::Untouched, "message network 'network failure'", true,
         true, false},
        {"second read fails",
         [](FakeScript& s, DownloadRequest&, TransferPorts&) { s.failingRead = 1; },
         TransferEnd::NetworkFailure, File::Partial, "message network 'network failure'", true,
         true},
        {"no read buffer",
         [](FakeScript&, DownloadRequest&, TransferPorts& p) { p.readBufferLimit = 4095; },
         TransferEnd::OutOfMemory, File::Untouched, "message out-of-memory", false, true},
        {"no memory in the body",
         [](FakeScript& s, DownloadRequest&, TransferPorts&) { s.outOfMemoryRead = 1; },
         TransferEnd::OutOfMemory, File::Deleted, "message out-of-memory", false, true},
        {"target not opened",
         [this](FakeScript&, DownloadRequest& r, TransferPorts&) {
             // The directory is never created, so the target cannot be opened. The file compared
             // afterwards is still the usual Target(), which this transfer does not touch.
             r.targetPath = (dir_ / "missing" / "target.bin").string();
         },
         TransferEnd::TargetFailed, File::Untouched, "", false, true},
        {"cancelled",
         [](FakeScript&, DownloadRequest& r, TransferPorts&) { r.cancelFlag = &kCancelled; },
         TransferEnd::Cancelled, File::Deleted, "", false, true},
        {"unknown verb", [](FakeScript&, DownloadRequest& r, TransferPorts&) { r.verb = 7; },
         TransferEnd::UnknownMethod, File::Untouched, "", false, false, false},
    };
    // Split after four bytes, so a failure of the second read leaves "0123" in the file.
    const std::string body = "0123456789";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_.Clear();
        // The old content tells the outcomes apart: a target opened too early would be emptied,
        // and one merely left alone would not count as deleted.
        WriteFile(Target(), "old content");
        FakeScript script;
        script.pieces = {body.substr(0, 4), body.substr(4)};
        DownloadRequest request = Request(Target());
        auto client = Client(script);
        TransferPorts ports = Ports(client);
        // The client already owns its copy of the script, so the setup has to change that one;
        // changes to the local script would have no effect.
        c.setup(client->script(), request, ports);

        const DownloadResult result = DownloadUrl(request, ports);
        EXPECT_EQ(result.text, "");
        EXPECT_EQ(result.end, c.end);
        // A refused answer still reports its status to the caller, with no bytes counted.
        if (c.end == TransferEnd::HttpError) {
            EXPECT_EQ(result.status, client->script().status);
            EXPECT_EQ(result.bytes, 0u);
        }
        EXPECT_EQ(result.errorText, c.end == TransferEnd::NetworkFailure ? "network failure" : "");
        // The registration has to go on every way out, even when the verb is unknown and no
        // request is made.
        EXPECT_FALSE(TheActiveTransfers().IsNewest(1));
        switch (c.file) {
            case File::Complete:
                EXPECT_EQ(ReadFile(Target()), body);
                break;
            case File::Untouched:
                EXPECT_EQ(ReadFile(Target()), "old content");
                break;
            case File::Partial:
                EXPECT_EQ(ReadFile(Target()), body.substr(0, 4));
                break;
            case File::Deleted:
                EXPECT_FALSE(fs::exists(Target()));
                break;
        }
        const std::vector<std::string> ops = window_.Operations();
        std::vector<std::string> messages;
        std::copy_if(ops.begin(), ops.end(), std::back_inserter(messages),
                     [](const std::string& op) { return op.rfind("message ", 0) == 0; });
        // Compares the whole list, so a second box or an unexpected one fails the case as well as
        // a missing one.
        EXPECT_EQ(messages, c.message.empty() ? std::vector<std::string>{}
                                              : std::vector<std::string>{c.message});
        const bool restored = std::find(ops.begin(), ops.end(), "progress.hide") != ops.end();
        EXPECT_EQ(restored, c.displayRestored);
        if (restored) {
            // Hiding the bar and clearing the texts come last, so a network failure's message box
            // is shown while the display still stands.
            EXPECT_THAT(std::vector<std::string>(ops.end() - 2, ops.end()),
                        ElementsAre("progress.hide", "status.clear"));
        }
        // Whatever was opened was closed, once.
        const std::vector<std::string>& log = client->log();
        EXPECT_EQ(std::count(log.begin(), log.end(), "close"), c.opened ? 1 : 0);
        // The backend logs the request even if it is refused or the opening fails. Those cases
        // count as sent but have nothing to close.
        const bool sent = std::any_of(log.begin(), log.end(), [](const std::string& entry) {
            return entry.rfind("open ", 0) == 0;
        });
        EXPECT_EQ(sent, c.sent);
    }
}

// A redirect comes back as it is, in both modes, with where it led; its body
// is written or returned like any other.
TEST_F(TransferEngineTest, ARedirectIsReturnedWithItsLocation) {
    for (const bool fileMode : {true, false}) {
        SCOPED_TRACE(fileMode ? "file mode" : "memory mode");
        FakeScript script;
        script.status = 302;
        // The header name is in lower case and the value has spaces on both sides. The name is
        // matched without regard to case and the value comes back trimmed.
        script.rawHeaders = "HTTP/1.0 302 Found\r\nlocation:  /v2/get.php?id=1 \r\n\r\n";
        script.pieces = {"moved"};
        const DownloadResult result =
            DownloadUrl(Request(fileMode ? Target() : ""), Ports(Client(script)));
        EXPECT_EQ(result.end, TransferEnd::Complete);
        EXPECT_EQ(result.status, 302u);
        EXPECT_EQ(result.location, "/v2/get.php?id=1");
        EXPECT_EQ(result.text, fileMode ? "" : script.rawHeaders + "moved");
        if (fileMode) {
            EXPECT_EQ(ReadFile(Target()), "moved");
        }
    }
}

// A caller that follows redirects keeps their bodies out of the target file:
// it is left as it was and the body is not read.
TEST_F(TransferEngineTest, ARedirectBodyCanBeKeptOutOfTheTargetFile) {
    // 301, 302 and 399 cover the range of redirects up to its last value. 200 is the counterpart
    // whose body is still stored, although its header carries a Location too.
    for (const std::uint32_t status : {301u, 302u, 399u, 200u}) {
        SCOPED_TRACE(status);
        window_.Clear();
        WriteFile(Target(), "old package");
        FakeScript script;
        script.status = status;
        script.rawHeaders = "HTTP/1.0 " + std::to_string(status) + " X\r\nLocation: /next\r\n\r\n";
        script.pieces = {"body"};
        std::size_t reads = 0;
        script.beforeRead = [&](std::size_t) { ++reads; };
        DownloadRequest request = Request(Target());
        request.storeRedirectBody = false;
        const DownloadResult result = DownloadUrl(request, Ports(Client(script)));
        EXPECT_EQ(result.end, TransferEnd::Complete);
        const bool redirect = status < 400 && status >= 300;
        EXPECT_EQ(ReadFile(Target()), redirect ? "old package" : "body");
        // A body of one piece takes two reads, the second of which finds the end. A redirect makes
        // none.
        EXPECT_EQ(reads, redirect ? 0u : 2u);
        // The Location of a 200 is not reported, as it leads nowhere.
        EXPECT_EQ(result.location, redirect ? "/next" : "");
        if (redirect) {
            // The transfer ends before a total is posted, but it still puts the display back.
            EXPECT_THAT(window_.Operations(),
                        ElementsAre("progress.show 0", "status.name " + Target(), "progress.hide",
                                    "status.clear"));
        }
    }
}

// Without message boxes a network failure is told by the result alone.
TEST_F(TransferEngineTest, WithoutMessageBoxesTheResultAloneTellsTheFailure) {
    FakeScript script;
    script.openFails = true;
    script.errorText = "The server name could not be resolved";
    TransferPorts ports = Ports(Client(script));
    // A null pointer here turns the message boxes off. The text from the backend then reaches the
    // caller through errorText, and the display is restored as usual.
    ports.messageBoxes = nullptr;
    const DownloadResult result = DownloadUrl(Request(Target()), ports);
    EXPECT_EQ(result.end, TransferEnd::NetworkFailure);
    EXPECT_EQ(result.errorText, "The server name could not be resolved");
    EXPECT_EQ(window_.Operations().back(), "status.clear");
}

TEST_F(TransferEngineTest, CancelledFirstBlockIsDroppedAndOnlyOneReadIsMade) {
    // The flag is set before the transfer starts, yet one read is made: it is looked at after a
    // block arrives and before that block is written or shown.
    std::atomic<bool> cancel{true};
    std::size_t reads = 0;
    FakeScript script;
    script.pieces = {"first", "second"};
    script.beforeRead = [&](std::size_t) { ++reads; };
    DownloadRequest request = Request(Target());
    request.cancelFlag = &cancel;
    EXPECT_EQ(DownloadUrl(request, Ports(Client(script))).end, TransferEnd::Cancelled);
    EXPECT_EQ(reads, 1u);
    // The target is removed, so a cancelled download leaves no partial file behind.
    EXPECT_FALSE(fs::exists(Target()));
    // No progress after the dropped block.
    EXPECT_THAT(window_.Operations(),
                ElementsAre("progress.show 0", "status.name " + Target(), "progress.total 0"));
}

TEST_F(TransferEngineTest, MemoryModeBufferThatCannotGrowDiscardsTheResponse) {
    FakeScript script;
    // The buffer must have room for another full read after each block. It starts at 4,096 and
    // grows to 8,192 after the first block, which fits the limit; after the second it would need
    // 12,288.
    script.pieces = {std::string(4096, 'a'), std::string(4096, 'b'), std::string(4096, 'c')};
    auto client = Client(script);
    TransferPorts ports = Ports(client);
    // Room for the first two reads only: the second resize to 12,288 fails.
    ports.readBufferLimit = 10000;
    const DownloadResult result = DownloadUrl(Request(""), ports);
    EXPECT_EQ(result.text, "");
    EXPECT_EQ(result.end, TransferEnd::OutOfMemory);
    const std::vector<std::string> ops = window_.Operations();
    EXPECT_EQ(ops.back(), "message out-of-memory");
    // Growing comes before posting. The first block is shown, but the second, which was read and
    // could not be followed by more room, never is.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "progress.advance 4096"), 1);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), "progress.advance 8192"), 0);
    EXPECT_EQ(client->log().back(), "close");
}

// A ranged answer of the fake: status 206 with the given Content-Range line.
FakeScript Ranged(std::string contentRange, std::vector<std::string> pieces) {
    FakeScript script;
    script.status = 206;
    // The length is added up from the pieces, so the announced length and the header line match
    // the body that is sent.
    std::size_t length = 0;
    for (const std::string& piece : pieces) {
        length += piece.size();
    }
    script.contentLength = static_cast<std::uint32_t>(length);
    // contentRange is a complete header line. A test can pass some other header in its place to
    // get a 206 without a Content-Range.
    script.rawHeaders = "HTTP/1.1 206 Partial Content\r\n" + contentRange +
                        "\r\nContent-Length: " + std::to_string(length) +
                        "\r\nETag: \"v1\"\r\n\r\n";
    // The pieces may be moved away now that their sizes have been counted.
    script.pieces = std::move(pieces);
    return script;
}

// A range from N continues the file only with a 206 that starts at N; a 200
// replaces it; any other 206 leaves it alone, its body unread.
TEST_F(TransferEngineTest, ARangedAnswerContinuesReplacesOrIsRefused) {
    struct Case {
        const char* name;
        FakeScript script;
        // The first byte asked for, then the last one, inclusive; without a last one the range
        // runs to the end of the body.
        ByteRange range;
        const char* before;
        TransferEnd end;
        std::string after;
        // One read for each piece and one more that finds the end, or 0 if the answer is turned
        // down before its body.
        std::size_t reads;
    };
    FakeScript whole;
    whole.rawHeaders = "HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n";
    whole.pieces = {"0123", "45678"};
    // With "0123zzzz" and a start of 4, the file is cut to "0123" before the five new bytes
    // follow, giving "012345678". An answer may stop before the last byte asked for, as 4-5 does
    // for 4-6, but may not run past it, as 4-8 does. A file of 3 bytes cannot continue at 4
    // without a gap, so it fails and keeps its content.
    const Case cases[] = {
        {"continues", Ranged("Content-Range: bytes 4-8/9", {"4", "5678"}), {4, std::nullopt},
         "0123", TransferEnd::Complete, "012345678", 3},
        {"cuts what lies past the start", Ranged("Content-Range: bytes 4-8/9", {"45678"}),
         {4, std::nullopt}, "0123zzzz", TransferEnd::Complete, "012345678", 2},
        {"within the last asked", Ranged("Content-Range: bytes 4-5/9", {"45"}), {4, 6}, "0123",
         TransferEnd::Complete, "012345", 2},
        {"from 0", Ranged("Content-Range: bytes 0-3/9", {"0123"}), {0, 3}, "old",
         TransferEnd::Complete, "0123", 2},
        {"a 200 replaces", whole, {4, std::nullopt}, "0123zz", TransferEnd::Complete,
         "012345678", 3},
        {"another start", Ranged("Content-Range: bytes 0-8/9", {"012345678"}), {4, std::nullopt},
         "0123", TransferEnd::RangeRefused, "0123", 0},
        {"past the last asked", Ranged("Content-Range: bytes 4-8/9", {"45678"}), {4, 6}, "0123",
         TransferEnd::RangeRefused, "0123", 0},
        {"no Content-Range", Ranged("X-Range: none", {"45678"}), {4, std::nullopt}, "0123",
         TransferEnd::RangeRefused, "0123", 0},
        {"several ranges", Ranged("Content-Type: multipart/byteranges; boundary=x", {"--x"}),
         {4, std::nullopt}, "0123", TransferEnd::RangeRefused, "0123", 0},
        {"the file is shorter than the start", Ranged("Content-Range: bytes 4-8/9", {"45678"}),
         {4, std::nullopt}, "012", TransferEnd::TargetFailed, "012", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_.Clear();
        WriteFile(Target(), c.before);
        // The table is constant, so the counting hook goes into a copy of the case's script.
        FakeScript script = c.script;
        std::size_t reads = 0;
        script.beforeRead = [&](std::size_t) { ++reads; };
        auto client = Client(script);
        DownloadRequest request = Request(Target());
        request.range = c.range;
        int calls = 0;
        request.headerArrived = [&](const DownloadResult&) { ++calls; };
        const DownloadResult result = DownloadUrl(request, Ports(client));
        EXPECT_EQ(result.end, c.end);
        EXPECT_EQ(ReadFile(Target()), c.after);
        EXPECT_EQ(reads, c.reads);
        // The hook that receives the header is called for accepted answers alone. A caller can
        // take the call as a sign that the body will go into the target.
        EXPECT_EQ(calls, c.end == TransferEnd::Complete ? 1 : 0);
        EXPECT_EQ(client->log().back(), "close");
        // A refused range puts the display back like a normal end; a failed target leaves it
        // standing.
        if (c.end != TransferEnd::TargetFailed) {
            EXPECT_EQ(window_.Operations().back(), "status.clear");
        }
    }
}

// The hook sees the answer's figures once, after the target was prepared and
// before any of the body is in it.
TEST_F(TransferEngineTest, TheHeaderHookRunsOnceBeforeTheBodyWithTheAnswersFigures) {
    // Longer than two reads and not a multiple of 4,096, so the new bytes start in the middle of a
    // block.
    const std::string before(10000, 'a');
    WriteFile(Target(), before);
    // Both ends of the range count, so 10000-18191 is 18,191 - 10,000 + 1 = 8,192 bytes, the sum
    // of the two pieces.
    auto client = Client(Ranged("Content-Range: bytes 10000-18191/18192",
                                {std::string(4096, 'b'), std::string(4096, 'c')}));
    DownloadRequest request = Request(Target());
    request.range = ByteRange{10000, std::nullopt};
    // Its size only: on Windows the open target is shared with nobody.
    std::vector<std::uintmax_t> seen;
    request.headerArrived = [&](const DownloadResult& sofar) {
        // A size of 10,000 shows that the target was neither emptied nor extended when the hook
        // ran.
        seen.push_back(fs::file_size(Target()));
        EXPECT_EQ(sofar.status, 206u);
        EXPECT_EQ(sofar.bytes, 0u);
        EXPECT_EQ(sofar.head.contentRange, (ContentRange{10000, 18191, 18192}));
        // The complete length comes from the Content-Range and covers the whole body, while
        // contentLength below is the size of this answer alone.
        EXPECT_EQ(sofar.head.completeLength, 18192u);
        EXPECT_EQ(sofar.head.contentLength, 8192u);
        EXPECT_EQ(sofar.head.validator.text, "\"v1\"");
    };
    const DownloadResult result = DownloadUrl(request, Ports(client));
    // One element proves one call, and its value proves the moment of the call.
    EXPECT_THAT(seen, ElementsAre(before.size()));
    EXPECT_EQ(result.end, TransferEnd::Complete);
    // The result counts what this transfer received, not the size of the finished file.
    EXPECT_EQ(result.bytes, 8192u);
    EXPECT_EQ(result.head.validator.text, "\"v1\"");
    // The old bytes are kept in front of the new ones. After the first piece the display stands at
    // 10,000 + 4,096 = 14,096, which is 77 percent of 18,192.
    EXPECT_EQ(ReadFile(Target()), before + std::string(4096, 'b') + std::string(4096, 'c'));
    // The figures count from the start of the whole body, the rate from this
    // transfer's own bytes.
    EXPECT_THAT(window_.Operations(),
                ElementsAre("progress.show 0", "status.name " + Target(), "progress.total 18192",
                            "progress.advance 14096", "status.amount 14096 18192",
                            "status.percent 77", "status.rate 4.0", "progress.advance 18192",
                            "status.amount 18192 18192", "status.percent 100", "status.rate 8.0",
                            "progress.hide", "status.clear"));

    // An HTTP error, and a redirect kept out of the file, never call it.
    for (const std::uint32_t status : {404u, 302u}) {
        FakeScript script;
        script.status = status;
        script.rawHeaders = "HTTP/1.1 " + std::to_string(status) + " X\r\n\r\n";
        DownloadRequest other = Request(Target());
        // This matters for the 302, whose body would otherwise be stored like any other; the 404
        // ends as an error either way.
        other.storeRedirectBody = false;
        bool called = false;
        other.headerArrived = [&](const DownloadResult&) { called = true; };
        DownloadUrl(other, Ports(Client(script)));
        EXPECT_FALSE(called) << status;
    }
}

// A binary memory body keeps every byte, NULs included, up to its limit.
TEST_F(TransferEngineTest, ABinaryMemoryBodyKeepsEveryByteUpToItsLimit) {
    struct Case {
        const char* name;
        std::optional<std::uint32_t> announced;
        std::vector<std::string> pieces;
        // Setting a limit selects the binary form of memory mode: the bytes come back in body,
        // without the header block, and text stays empty.
        std::size_t limit;
        TransferEnd end;
        std::string body;
        std::size_t reads;
    };
    // The length is given because the literal contains NULs; it counts a, b, c and three NULs.
    const std::string nuls("a\0b\0\0c", 6);
    // The limit itself is still allowed: 6 + 4 = 10 bytes pass a limit of 10, and 4,096 + 2 =
    // 4,098 pass one of 4,098. An announced 11 is over the limit of 10 and is turned down before
    // any read. Without a length, the excess over 4,097 shows at the second read, and the first
    // block is discarded too.
    const Case cases[] = {
        {"with NULs", 10, {nuls, std::string("\0\0\0\0", 4)}, 10, TransferEnd::Complete,
         nuls + std::string(4, '\0'), 3},
        {"no length", std::nullopt, {std::string(4096, 'x'), "yz"}, 4098, TransferEnd::Complete,
         std::string(4096, 'x') + "yz", 3},
        {"announced too long", 11, {nuls}, 10, TransferEnd::BodyTooLarge, "", 0},
        {"grows too long", std::nullopt, {std::string(4096, 'x'), "yz"}, 4097,
         TransferEnd::BodyTooLarge, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window_.Clear();
        FakeScript script;
        // The announced length and the header line below are set together or left out together, so
        // the answer does not contradict itself.
        script.contentLength = c.announced;
        script.rawHeaders = "HTTP/1.1 200 OK\r\n" +
                            (c.announced ? "Content-Length: " + std::to_string(*c.announced) +
                                               "\r\n"
                                         : std::string()) +
                            "\r\n";
        script.pieces = c.pieces;
        std::size_t reads = 0;
        script.beforeRead = [&](std::size_t) { ++reads; };
        auto client = Client(script);
        DownloadRequest request = Request("");
        request.bodyLimit = c.limit;
        const DownloadResult result = DownloadUrl(request, Ports(client));
        EXPECT_EQ(result.end, c.end);
        EXPECT_EQ(result.body, c.body);
        EXPECT_EQ(result.text, "");
        EXPECT_EQ(reads, c.reads);
        EXPECT_EQ(client->log().back(), "close");
        // The bar is hidden even when the body is too large, unlike after a lack of memory.
        EXPECT_EQ(window_.Operations().back(), "progress.hide");
        // A body over its limit is told by the result alone, with no message box.
        for (const std::string& operation : window_.Operations()) {
            EXPECT_NE(operation.rfind("message", 0), 0u) << operation;
        }
    }
}

}  // namespace
}  // namespace arvendel::transfer
