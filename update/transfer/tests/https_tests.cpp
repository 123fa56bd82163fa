// https on this build's backend against the loopback TLS server that
// https_tests.sh starts, with a test authority the platform trusts: a good
// certificate downloads, and an unknown authority, a wrong host name and an
// expired certificate each end as a network failure that leaves the old
// package alone. The package download follows an https redirect to another
// https host name. Byte ranges and If-Range work over https as over http.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "download_package.h"
#include "download_url.h"
#include "run_update.h"
#include "test_packages.h"
#include "zip_test_writer.h"
#include "scratch_folder.h"
#include "window_recorder.h"

namespace arvendel::transfer {
namespace {

namespace fs = std::filesystem;

// Runs real transfers through the platform's own backend and compares the end, status, stored
// bytes and recorded window operations with what the server is known to send. The port variables
// in the environment choose which certificate the server presents, and the path chooses the
// answer. The fixture gives each test a folder with an old package and a window recorder, which
// the transfer ports write to. Some tests call DownloadUrl directly, while others go through
// DownloadPackage or RunUpdate, which take the ports from an UpdateEnvironment.
std::string Port(const char* name) {
    const char* port = std::getenv(name);
    return port != nullptr ? port : "";
}

std::string Address(const char* portVariable, const char* path) {
    return "https://localhost:" + Port(portVariable) + path;
}

class HttpsTest : public ::testing::Test {
  protected:
    // The assertion is fatal, so without the server's port the test body does not run. The old
    // package is written last and gives every test a known content to find kept or replaced.
    void SetUp() override {
        ASSERT_FALSE(Port("ARVENDEL_TLS_GOOD_PORT").empty())
            << "run through https_tests.sh, which starts the TLS server";
        testsupport::WriteBytes(Target(), "old package");
    }
    std::string Target() const { return (folder_.path() / "Arvendel.zip").string(); }
    DownloadResult Fetch(const std::string& url) {
        DownloadRequest request;
        request.url = url;
        request.headers = "User-Agent: Arvendel Update";
        request.targetPath = Target();
        request.transferId = 1;
        return DownloadUrl(request, PlatformTransferPorts(&window_.messageBoxes()));
    }

    testsupport::ScratchFolder folder_;
    window::WindowRecorder window_;
};

TEST_F(HttpsTest, AGoodCertificateDownloads) {
    const DownloadResult result = Fetch(Address("ARVENDEL_TLS_GOOD_PORT", "/package"));
    EXPECT_EQ(result.end, TransferEnd::Complete) << result.errorText;
    EXPECT_EQ(result.status, 200u);
    EXPECT_FALSE(result.certificateFailed);
    EXPECT_EQ(testsupport::ReadBytes(Target()), "TLS PACKAGE");
    // rfind with position 0 can match only at the very start, so this asks whether an operation
    // begins with "message". Other operations are allowed here.
    for (const std::string& operation : window_.Operations()) {
        EXPECT_NE(operation.rfind("message", 0), 0u) << operation;
    }
}

TEST_F(HttpsTest, ACertificateThatFailsIsANetworkFailureAndTheOldPackageStays) {
    for (const char* port : {"ARVENDEL_TLS_UNKNOWN_PORT", "ARVENDEL_TLS_WRONGHOST_PORT",
                             "ARVENDEL_TLS_EXPIRED_PORT"}) {
        SCOPED_TRACE(port);
        // The three rounds share one recorder. Without this, a message left by an earlier round
        // could satisfy the Contains check of a later one.
        window_.Clear();
        const DownloadResult result = Fetch(Address(port, "/package"));
        EXPECT_EQ(result.end, TransferEnd::NetworkFailure);
        EXPECT_FALSE(result.errorText.empty());
        EXPECT_TRUE(result.certificateFailed) << result.errorText;
        // The handshake fails before any HTTP answer exists, so there is no status at all, rather
        // than a zero or an error code.
        EXPECT_EQ(result.status, std::nullopt);
        EXPECT_THAT(window_.Operations(),
                    ::testing::Contains("message network '" + result.errorText + "'"));
        EXPECT_EQ(testsupport::ReadBytes(Target()), "old package");
    }
}

// A route keeps the address, and so the name the certificate is checked
// against; where the backend cannot keep it, the request is refused.
TEST_F(HttpsTest, ARoutedHttpsRequestIsCheckedAgainstTheAddressOrRefused) {
    // stoi throws on an empty string, but SetUp has already stopped the test if this port is not
    // set.
    const auto good = static_cast<std::uint16_t>(std::stoi(Port("ARVENDEL_TLS_GOOD_PORT")));
    const TransferPorts ports =
        PlatformTransferPorts(&window_.messageBoxes(), {}, {{"localhost", 443, "127.0.0.1", good}});
    DownloadRequest request;
    request.url = "https://localhost/package";
    request.targetPath = Target();
    request.transferId = 1;
    const DownloadResult result = DownloadUrl(request, ports);
    if (RoutesTakeHttps()) {
        EXPECT_EQ(result.end, TransferEnd::Complete) << result.errorText;
        EXPECT_EQ(testsupport::ReadBytes(Target()), "TLS PACKAGE");
    } else {
        EXPECT_EQ(result.end, TransferEnd::NetworkFailure);
        EXPECT_EQ(testsupport::ReadBytes(Target()), "old package");
    }
}

TEST_F(HttpsTest, ThePackageDownloadFollowsAnHttpsRedirectToAnotherHost) {
    const TransferPorts ports = PlatformTransferPorts(&window_.messageBoxes());
    sequence::UpdateEnvironment update;
    update.transferPorts = &ports;
    update.packageUrl = Address("ARVENDEL_TLS_GOOD_PORT", "/redirect");
    // The folder is handed over with its separator at the end. The cast is needed where
    // preferred_separator is a wchar_t, as on Windows, because that cannot be appended to a
    // std::string.
    update.temporaryFolder =
        folder_.path().string() + static_cast<char>(fs::path::preferred_separator);
    sequence::UpdateJob job;
    sequence::DownloadOutcome outcome;
    EXPECT_TRUE(sequence::DownloadPackage(&job, update, &outcome));
    EXPECT_EQ(outcome.refusedRedirect, "");
    // The test never sets packagePath. DownloadPackage fills it in, and it must name the file that
    // was really written.
    EXPECT_EQ(testsupport::ReadBytes(job.packagePath), "TLS PACKAGE");
    // The streamed text is evaluated only when the expectation fails, that is, when there is at
    // least one operation, so front() is never called on an empty list.
    EXPECT_TRUE(window_.Operations().empty()) << window_.Operations().front();
}

// The whole update against a certificate that fails: the reason line says it
// was the certificate, and the log gives the platform's text.
TEST_F(HttpsTest, TheUpdateSaysThatTheCertificateFailed) {
    // SetUp left a file here. It has to go first, so that the last check sees only what the update
    // itself leaves behind.
    fs::remove(Target());
    fs::create_directories(folder_.path() / "program");
    const TransferPorts ports = PlatformTransferPorts(&window_.messageBoxes());
    sequence::UpdateEnvironment update;
    update.transferPorts = &ports;
    update.packageUrl = Address("ARVENDEL_TLS_UNKNOWN_PORT", "/package");
    update.temporaryFolder =
        folder_.path().string() + static_cast<char>(fs::path::preferred_separator);
    sequence::UpdateJob job;
    job.statusBar = &window_.statusBar();
    job.programFolder =
        (folder_.path() / "program").string() + static_cast<char>(fs::path::preferred_separator);
    EXPECT_EQ(sequence::RunUpdate(&job, update), 0u);
    EXPECT_EQ(window_.Operations().back(), "status.failure certificate");
    EXPECT_FALSE(fs::exists(Target()));
}

// The whole update from an https address whose answer redirects to another
// https host name: the signed package is installed and its release recorded.
TEST_F(HttpsTest, TheUpdateInstallsFromAnHttpsRedirectToAnotherHttpsHost) {
    const char* packageFile = std::getenv("ARVENDEL_TLS_SIGNED_PACKAGE");
    ASSERT_NE(packageFile, nullptr);
    // The package is built and signed here and stored where the variable points, so it has to be
    // written before RunUpdate requests it.
    testsupport::WriteBytes(
        packageFile,
        sequence::tests::Signed(
            testsupport::ZipTestWriter().AddFile("Arvendel.exe", "new host").Build()));
    fs::remove(Target());
    const fs::path program = folder_.path() / "program";
    fs::create_directories(program);
    testsupport::WriteBytes(program / "Arvendel.exe", "old host");

    const TransferPorts ports = PlatformTransferPorts(&window_.messageBoxes());
    sequence::UpdateEnvironment update;
    update.transferPorts = &ports;
    update.packageUrl = Address("ARVENDEL_TLS_GOOD_PORT", "/signed-redirect");
    // The key comes from the same test helpers that signed the package above, so the two must
    // change together.
    update.packageKey = sequence::tests::PublisherKeyHex();
    update.temporaryFolder =
        folder_.path().string() + static_cast<char>(fs::path::preferred_separator);
    sequence::UpdateJob job;
    job.programFolder = program.string() + static_cast<char>(fs::path::preferred_separator);
    EXPECT_EQ(sequence::RunUpdate(&job, update), 1u);
    EXPECT_EQ(testsupport::ReadBytes(program / "Arvendel.exe"), "new host");
    EXPECT_EQ(testsupport::ReadBytes(program / "Arvendel.release"), "1.0.0.0\n");
    EXPECT_FALSE(fs::exists(Target()));
}

// The server's ranged body: "00000" "00001" ... "01999".
std::string RangedBody() {
    std::string body;
    for (int i = 0; i < 2000; ++i) {
        const std::string number = std::to_string(i);
        // Pads each number to five digits: 42 has two, gets three zeros and becomes "00042". The
        // 2000 numbers make 10000 bytes, and the number at byte n is n / 5, so byte 1000 begins
        // "00200". Going beyond five digits would make the zero count wrap around.
        body += std::string(5 - number.size(), '0') + number;
    }
    return body;
}

// A 206 continues the file where its range starts, a 200 replaces it.
TEST_F(HttpsTest, ARangeRequestBringsTheSliceOrTheWholeOrAnError) {
    const std::string body = RangedBody();
    // One request and its outcome: `before` is the file's content when the transfer starts and
    // `stored` its content afterwards. For a range that continues the file, `before` must be
    // exactly as long as the range's first position.
    struct Case {
        const char* path;
        ByteRange range;
        const char* ifRange;
        std::string before;
        TransferEnd end;
        std::uint32_t status;
        std::string stored;
    };
    // Range ends are inclusive, so 1000 to 2999 is 2000 bytes and a file of 1000 grows to 3000.
    // The validator "tls-0" does not match the server's "tls-1", so the whole body comes with a
    // 200. Position 10000 is one past the last byte, 9999, and gives a 416 that leaves the file
    // alone. The cut answer ends after 1000 of its 2000 bytes, and those stay in the file, which
    // then holds 2000.
    const Case cases[] = {
        {"/ranged", {1000, 2999}, "\"tls-1\"", body.substr(0, 1000), TransferEnd::Complete, 206,
         body.substr(0, 3000)},
        {"/ranged", {9000, std::nullopt}, "", body.substr(0, 9000), TransferEnd::Complete, 206,
         body},
        {"/ranged", {1000, 2999}, "\"tls-0\"", body.substr(0, 1000), TransferEnd::Complete, 200,
         body},
        {"/ranged", {10000, std::nullopt}, "", "old package", TransferEnd::HttpError, 416,
         "old package"},
        {"/ranged-cut", {1000, 2999}, "\"tls-1\"", body.substr(0, 1000),
         TransferEnd::NetworkFailure, 206, body.substr(0, 2000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " from " + std::to_string(c.range.first) + " " +
                     c.ifRange);
        // Each case leaves its own bytes in the same target, so the starting content is written
        // anew every time.
        testsupport::WriteBytes(Target(), c.before);
        DownloadRequest request;
        request.url = Address("ARVENDEL_TLS_GOOD_PORT", c.path);
        request.targetPath = Target();
        request.transferId = 1;
        request.range = c.range;
        request.ifRange = c.ifRange;
        const DownloadResult result =
            DownloadUrl(request, PlatformTransferPorts(&window_.messageBoxes()));
        EXPECT_EQ(result.end, c.end) << result.errorText;
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(testsupport::ReadBytes(Target()), c.stored);
        if (c.end != TransferEnd::HttpError) {
            // The count covers this transfer only: 3000 - 1000 = 2000 for the first case, 2000 -
            // 1000 = 1000 for the cut one, and all 10000 when a 200 replaces the file.
            EXPECT_EQ(result.bytes, c.status == 206 ? c.stored.size() - c.before.size()
                                                    : c.stored.size());
            EXPECT_EQ(result.head.validator.text, "\"tls-1\"");
            // The complete length is that of the whole resource, 10000, even when the answer
            // carries only a slice of it.
            EXPECT_EQ(result.head.completeLength, body.size());
        }
    }
}

// A small range into memory, as bytes, with the answer's figures.
TEST_F(HttpsTest, ARangeComesIntoMemoryAsBytesWithItsContentRange) {
    const std::string body = RangedBody();
    DownloadRequest request;
    request.url = Address("ARVENDEL_TLS_GOOD_PORT", "/ranged");
    request.transferId = 1;
    // From 9990 to the end is ten bytes, "0199801999", well under the body limit of 100. No target
    // path is set, so they are kept in memory.
    request.range = ByteRange{9990, std::nullopt};
    request.ifRange = "\"tls-1\"";
    request.bodyLimit = 100;
    const DownloadResult result =
        DownloadUrl(request, PlatformTransferPorts(&window_.messageBoxes()));
    EXPECT_EQ(result.end, TransferEnd::Complete) << result.errorText;
    EXPECT_EQ(result.status, 206u);
    EXPECT_EQ(result.body, body.substr(9990));
    EXPECT_EQ(result.text, "");
    // The last position is inclusive, so the final byte of 10000 is 9999.
    EXPECT_EQ(result.head.contentRange, (ContentRange{9990, 9999, 10000}));
    EXPECT_EQ(result.head.validator.text, "\"tls-1\"");
}

}  // namespace
}  // namespace arvendel::transfer
