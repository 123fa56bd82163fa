// The package download's redirects over the real engine and a scripted
// backend that answers by address: which hops are followed, what each asks,
// and what becomes of the package file.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "download_package.h"
#include "download_url.h"
#include "http_test_server.h"
#include "scratch_folder.h"
#include "window_recorder.h"

namespace arvendel::sequence::tests {
namespace {

using testing::ElementsAreArray;
using testing::HasSubstr;

// One scripted reply. The defaults make an empty 200, so a table entry names what differs, as in
// {302, to, "moved"} for a redirect or {200, "", "PACKAGE"} for the end of a chain.
struct Answer {
    std::uint32_t status = 200;
    std::string location;  // empty: no Location line
    std::string body;
};

// Answers each address from its table; an address it does not know fails as
// the network would.
class AddressBackend : public transfer::HttpBackend {
  public:
    // The request is logged before the lookup, so an address that then fails still shows up in
    // asked. The lookup compares the whole URL string, which means a Location resolved even
    // slightly differently ends in the NetworkError instead of the package.
    std::unique_ptr<transfer::HttpResponse> Open(
        const transfer::HttpRequestDescription& request) override {
        asked.push_back(request.method + " " + request.url + " [" + request.headers + "]");
        const auto found = answers.find(request.url);
        if (found == answers.end()) {
            throw transfer::NetworkError("no such host");
        }
        // The Response takes its own copy of the Answer, so reading it leaves the table entry
        // whole and the same address could be asked again.
        return std::make_unique<Response>(found->second);
    }

    std::map<std::string, Answer> answers;
    std::vector<std::string> asked;

  private:
    class Response : public transfer::HttpResponse {
      public:
        explicit Response(Answer answer) : answer_(std::move(answer)) {}
        std::optional<std::uint32_t> Status() override { return answer_.status; }
        // The length is the true size of the scripted body, for redirects as well. It is given
        // here alone and does not appear in HeaderBlock.
        std::optional<std::uint32_t> ContentLength() override {
            return static_cast<std::uint32_t>(answer_.body.size());
        }
        std::string HeaderBlock() override {
            std::string block = "HTTP/1.1 " + std::to_string(answer_.status) + " X\r\n";
            // An empty location leaves the line out altogether instead of sending it with no
            // value; the case of a redirect without a Location depends on this.
            if (!answer_.location.empty()) {
                block += "Location: " + answer_.location + "\r\n";
            }
            return block + "\r\n";
        }
        // Hands out the body from offset_ onwards, at most size bytes a call. With "PACKAGE" and a
        // buffer of 4 the calls return 4, 3 and then 0. At the end offset_ equals the body's size,
        // which copy still accepts as a position, so further calls keep returning 0.
        std::size_t Read(char* buffer, std::size_t size) override {
            const std::size_t count = std::min(size, answer_.body.size() - offset_);
            answer_.body.copy(buffer, count, offset_);
            offset_ += count;
            return count;
        }

      private:
        Answer answer_;
        std::size_t offset_ = 0;
    };
};

// Time stands still for the transfer: the difference between two readings is 0, so nothing
// measured with this clock depends on how fast the test runs.
class StillClock : public transfer::TickClock {
  public:
    std::uint32_t TickCount() override { return 0; }
};

constexpr const char* kStart = "https://update.example/download.php?id=1";
// The leading space and the brackets match what AddressBackend::Open logs after the URL, so "GET "
// + url + kHeader equals a whole entry. The header has no line end here because the request
// description is expected to carry none.
constexpr const char* kHeader = " [User-Agent: Arvendel Update]";

struct RedirectCase {
    std::string name;
    std::string start;
    std::map<std::string, Answer> answers;
    // The addresses asked, in order.
    std::vector<std::string> asked;
    // False means the file must still hold the "old package" bytes written before the download,
    // not that it must be missing.
    bool packageWritten;
    // A part of the reason given for a refused chain; empty: none.
    std::string reason;
};

// A chain of `count` redirects from kStart, each to the next host, then the
// package.
RedirectCase Chain(int count) {
    // The limit of 5 redirects is spelled out in this function: it decides packageWritten, the
    // addresses expected and the reason. A changed limit has to be changed in each of these
    // places.
    RedirectCase c{"chain of " + std::to_string(count), kStart, {}, {kStart}, count <= 5, ""};
    std::string from = kStart;
    for (int hop = 1; hop <= count; ++hop) {
        const std::string to = "https://mirror" + std::to_string(hop) + ".example/Arvendel.zip";
        c.answers[from] = {302, to, "moved"};
        // Five redirects make six requests, kStart and mirror1 to mirror5. For a count of 6,
        // mirror5 redirects once more, but mirror6 is left out of the expected list.
        if (hop <= 5) {
            c.asked.push_back(to);
        }
        from = to;
    }
    // After the loop from is the last target, or kStart if count is 0. In the chain of 6 the
    // package does wait at mirror6, so following one hop too many would show as a written file as
    // well as an extra request.
    c.answers[from] = {200, "", "PACKAGE"};
    if (count > 5) {
        c.reason = "more than 5";
    }
    return c;
}

std::vector<RedirectCase> RedirectCases() {
    const std::string bytes = "https://bytes.example/files/Arvendel.zip";
    std::vector<RedirectCase> cases;
    // Every status here must lead to a second GET, and the first answer's body differs from the
    // package so that writing it would be noticed.
    for (const std::uint32_t status : {301u, 302u, 303u, 307u, 308u}) {
        cases.push_back(
            {"status " + std::to_string(status),
             kStart,
             {{kStart, {status, bytes, "a redirect's own body"}}, {bytes, {200, "", "PACKAGE"}}},
             {kStart, bytes},
             true,
             ""});
    }
    for (const auto& [location, resolved] : std::vector<std::pair<std::string, std::string>>{
             {"/v2/Arvendel.zip", "https://update.example/v2/Arvendel.zip"},
             {"files/Arvendel.zip", "https://update.example/files/Arvendel.zip"},
             {"?id=2", "https://update.example/download.php?id=2"},
             {"//cdn.example/Arvendel.zip", "https://cdn.example/Arvendel.zip"}}) {
        cases.push_back({"relative " + location,
                         kStart,
                         {{kStart, {302, location, "moved"}}, {resolved, {200, "", "PACKAGE"}}},
                         {kStart, resolved},
                         true,
                         ""});
    }
    cases.push_back(Chain(5));
    cases.push_back(Chain(6));
    // The plain address is given a working package on purpose: were the hop followed, both the
    // request list and the file's content would give it away, not just the missing reason.
    cases.push_back({"https to http is refused, the plain address never asked",
                     kStart,
                     {{kStart, {302, "http://plain.example/Arvendel.zip", "moved"}},
                      {"http://plain.example/Arvendel.zip", {200, "", "PACKAGE"}}},
                     {kStart},
                     false,
                     "from https to plain http"});
    cases.push_back({"http to https is followed",
                     "http://update.example/download.php?id=1",
                     {{"http://update.example/download.php?id=1", {301, bytes, "moved"}},
                      {bytes, {200, "", "PACKAGE"}}},
                     {"http://update.example/download.php?id=1", bytes},
                     true,
                     ""});
    cases.push_back({"another scheme is refused",
                     kStart,
                     {{kStart, {302, "ftp://files.example/Arvendel.zip", "moved"}}},
                     {kStart},
                     false,
                     "no http or https address"});
    cases.push_back({"a redirect without a Location is refused",
                     kStart,
                     {{kStart, {302, "", "moved"}}},
                     {kStart},
                     false,
                     "without a Location"});
    // Not a redirect to follow: nothing reaches the package file either.
    for (const std::uint32_t status : {300u, 304u}) {
        // These answers carry a usable Location, so it is the status alone that keeps it from
        // being followed. The reason stays empty because this does not count as a refused
        // redirect.
        cases.push_back({"status " + std::to_string(status) + " is not followed",
                         kStart,
                         {{kStart, {status, bytes, "not the package"}}},
                         {kStart},
                         false,
                         ""});
    }
    return cases;
}

TEST(DownloadPackageTest, RedirectsAreFollowedByTheRulesAndTheirBodiesNeverWritten) {
    for (const RedirectCase& c : RedirectCases()) {
        SCOPED_TRACE(c.name);
        testsupport::ScratchFolder temporary;
        const std::string folder = temporary.path().string() +
                                   static_cast<char>(std::filesystem::path::preferred_separator);
        // The old bytes tell an untouched file from one that was emptied or overwritten with a
        // redirect's body.
        testsupport::WriteBytes(folder + kPackageFileName, "old package");
        // The test shares ownership of the backend with the ports, so it can read asked after the
        // download.
        auto backend = std::make_shared<AddressBackend>();
        backend->answers = c.answers;
        // The ports hold a plain pointer into the recorder, so the recorder is declared first and
        // outlives them.
        window::WindowRecorder recorder;
        const transfer::TransferPorts ports{backend, std::make_shared<StillClock>(),
                                            &recorder.messageBoxes()};
        UpdateEnvironment environment;
        environment.transferPorts = &ports;
        environment.packageUrl = c.start;
        environment.temporaryFolder = folder;
        UpdateJob job;
        DownloadOutcome outcome;

        // The result is true for refused chains and unfollowed statuses too, so it does not tell
        // whether a package arrived; outcome and the file do.
        EXPECT_TRUE(DownloadPackage(&job, environment, &outcome));
        const std::string& reason = outcome.refusedRedirect;

        std::vector<std::string> asked;
        for (const std::string& url : c.asked) {
            asked.push_back("GET " + url + kHeader);
        }
        // Checks order and number as well as content: a skipped, repeated or additional request
        // fails the case.
        EXPECT_THAT(backend->asked, ElementsAreArray(asked));
        EXPECT_EQ(testsupport::ReadBytes(job.packagePath),
                  c.packageWritten ? "PACKAGE" : "old package");
        // Nothing but the package file: no redirect body beside it either.
        EXPECT_EQ(testsupport::Snapshot(temporary.path()).size(), 1u);
        if (c.reason.empty()) {
            EXPECT_EQ(reason, "");
        } else {
            EXPECT_THAT(reason, HasSubstr(c.reason));
        }
        // No message box: a refused chain is no network failure.
        EXPECT_TRUE(recorder.Operations().empty());
    }
}

// A refused chain names itself as the update's failure, whatever an older
// package left in the temporary folder then shows.
TEST(DownloadPackageTest, ARefusedRedirectIsTheCauseTheWindowShows) {
    // The left-over file is no valid package, so an update that went on to it could report a
    // different failure in place of the refusal. Both runs must end with the same status.
    for (const bool leftOver : {false, true}) {
        SCOPED_TRACE(leftOver ? "with a left-over file" : "with nothing left over");
        testsupport::ScratchFolder root;
        const std::string separator(1,
                                    static_cast<char>(std::filesystem::path::preferred_separator));
        std::filesystem::create_directories(root.path() / "program");
        std::filesystem::create_directories(root.path() / "temp");
        if (leftOver) {
            testsupport::WriteBytes(root.path() / "temp" / kPackageFileName, "not a package");
        }
        auto backend = std::make_shared<AddressBackend>();
        // The plain address has no entry in the table. Asking it would fail as a network error and
        // raise the request count checked at the end to 2.
        backend->answers = {{kStart, {302, "http://plain.example/Arvendel.zip", "moved"}}};
        window::WindowRecorder recorder;
        const transfer::TransferPorts ports{backend, std::make_shared<StillClock>(),
                                            &recorder.messageBoxes()};
        UpdateEnvironment environment;
        environment.transferPorts = &ports;
        environment.packageUrl = kStart;
        environment.packageKey = std::string(64, 'a');
        environment.temporaryFolder = (root.path() / "temp").string() + separator;
        UpdateJob job;
        job.statusBar = &recorder.statusBar();
        job.programFolder = (root.path() / "program").string() + separator;

        // A refused update still returns 0, so the failure has to be read from what the status bar
        // was told.
        EXPECT_EQ(RunUpdate(&job, environment), 0u);
        const std::vector<std::string> operations = recorder.Operations();
        // An assertion that stops the test, since back() on an empty vector is undefined.
        ASSERT_FALSE(operations.empty());
        // The last operation is what remains in view, so a later status that replaced the refusal
        // would fail here.
        EXPECT_EQ(operations.back(), "status.failure redirect-refused");
        EXPECT_EQ(backend->asked.size(), 1u);
    }
}

// On the wire: a relative redirect, then the package, each hop a GET of its
// own with the same header line; the redirect's body stays out of the file.
TEST(DownloadPackageTest, ARelativeRedirectIsFollowedOnTheWire) {
    testsupport::HttpTestServer server;
    // Answers are queued in the order the requests will come. The lengths match the bodies, 5 for
    // "moved" and 7 for "PACKAGE".
    server.Enqueue({testsupport::HttpResponse(
        "HTTP/1.0 302 Found", {"Location: /files/Arvendel.zip", "Content-Length: 5"}, "moved")});
    server.Enqueue(
        {testsupport::HttpResponse("HTTP/1.0 200 OK", {"Content-Length: 7"}, "PACKAGE")});
    testsupport::ScratchFolder temporary;
    window::WindowRecorder recorder;
    // The platform's own ports take the place of the scripted backend and the still clock; the
    // message boxes alone are still recorded.
    const transfer::TransferPorts ports = transfer::PlatformTransferPorts(&recorder.messageBoxes());
    UpdateEnvironment environment;
    environment.transferPorts = &ports;
    environment.packageUrl = server.Url("/download.php?id=1");
    environment.temporaryFolder =
        temporary.path().string() + static_cast<char>(std::filesystem::path::preferred_separator);
    UpdateJob job;
    EXPECT_TRUE(DownloadPackage(&job, environment));
    EXPECT_EQ(testsupport::ReadBytes(job.packagePath), "PACKAGE");
    const std::vector<std::string> requests = server.Requests();
    // Stops the test unless there were exactly two requests, which makes the indexing below valid.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_THAT(requests[0], testing::StartsWith("GET /download.php?id=1 HTTP/1.0\r\n"));
    EXPECT_THAT(requests[1], testing::StartsWith("GET /files/Arvendel.zip HTTP/1.0\r\n"));
    for (const std::string& sent : requests) {
        // The line ends on both sides prove that the header stands as a complete line of its own
        // in both requests, the redirected one included.
        EXPECT_THAT(sent, HasSubstr("\r\nUser-Agent: Arvendel Update\r\n"));
    }
    EXPECT_TRUE(recorder.Operations().empty());
}

}  // namespace
}  // namespace arvendel::sequence::tests
