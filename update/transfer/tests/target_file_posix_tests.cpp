// Linux platform code: the target file in a folder that every user shares.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "download_url.h"
#include "fake_http_backend.h"
#include "target_file.h"
#include "window_recorder.h"

namespace arvendel::transfer {
namespace {

namespace fs = std::filesystem;

// Drives DownloadUrl with a scripted backend and a fake clock, so that only the handling of the
// target file is real. Each test prepares something at the target path, such as a link, a pipe or
// a foreign file, runs a transfer through the fixture's Download and then looks at how it ended
// and what is on disk. The same obstacles are tried for a fresh download and for one that
// continues a file. Some tests change process-wide settings and must put them back.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class TargetFilePosixTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the folder, so different tests do not share one.
        dir_ = fs::temp_directory_path() /
               ("target_file_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that never reached TearDown may have left. Links in the folder are
        // removed themselves, not followed.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A file-mode transfer of `body` into `target`; how it ended. With
    // `from`, the body is the rest of a file from there, asked for and
    // answered as a range.
    TransferEnd Download(const fs::path& target, const std::string& body,
                         std::optional<std::uint64_t> from = std::nullopt) {
        testing::FakeScript script;
        // Splits the body into pieces of at most 4096 bytes, so a large one arrives in many steps.
        // An empty body gives no pieces.
        for (std::size_t at = 0; at < body.size(); at += 4096) {
            script.pieces.push_back(body.substr(at, 4096));
        }
        DownloadRequest request;
        if (from) {
            script.status = 206;
            // The last position is inclusive, hence the - 1: "4567" from 4 gives "bytes 4-7/8". A
            // range therefore needs a body that is not empty.
            script.rawHeaders = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes " +
                                std::to_string(*from) + "-" +
                                std::to_string(*from + body.size() - 1) + "/" +
                                std::to_string(*from + body.size()) + "\r\n\r\n";
            request.range = ByteRange{*from, std::nullopt};
        }
        request.url = "http://update.example/download.php?id=1";
        request.targetPath = target.string();
        request.transferId = 1;
        const TransferPorts ports{std::make_shared<testing::FakeHttpBackend>(script),
                                  std::make_shared<testing::FakeClock>(), &window_.messageBoxes()};
        const DownloadResult result = DownloadUrl(request, ports);
        EXPECT_EQ(result.text, "");
        return result.end;
    }

    fs::path dir_;
    window::WindowRecorder window_;
};

TEST_F(TargetFilePosixTest, ASymbolicLinkIsNeverFollowed) {
    const fs::path victim = dir_ / "victim";
    // The temporary stream closes at the end of the statement, so the content is on file before
    // the transfer starts.
    std::ofstream(victim) << "precious";
    const fs::path target = dir_ / "Arvendel.zip";
    fs::create_symlink(victim, target);
    EXPECT_EQ(Download(target, "payload"), TransferEnd::TargetFailed);
    EXPECT_EQ(ReadFile(victim), "precious");
    EXPECT_TRUE(fs::is_symlink(target));

    // A dangling link creates nothing where it points.
    const fs::path dangling = dir_ / "dangling.zip";
    // Opening a path for creation normally follows a dangling link and makes the file it names,
    // which is why this case is checked apart from the one above.
    fs::create_symlink(dir_ / "created-through-link", dangling);
    EXPECT_EQ(Download(dangling, "payload"), TransferEnd::TargetFailed);
    EXPECT_FALSE(fs::exists(dir_ / "created-through-link"));
}

TEST_F(TargetFilePosixTest, AFileOfAnotherUserIsNeitherTruncatedNorWritten) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "giving a file to another user needs root";
    }
    const fs::path target = dir_ / "Arvendel.zip";
    std::ofstream(target) << "someone else's";
    ASSERT_EQ(::chown(target.c_str(), 65534, 65534), 0);
    ::chmod(target.c_str(), 0666);
    // Root may write whatever the mode says, and 0666 lets everybody write, so the refusal has to
    // come from the owner and not from the permissions.
    EXPECT_EQ(Download(target, "payload"), TransferEnd::TargetFailed);
    EXPECT_EQ(ReadFile(target), "someone else's");
}

// Opening a pipe for writing normally waits until a reader appears, and there is none here, so a
// blocking open would hang the test instead of failing it.
TEST_F(TargetFilePosixTest, AFifoIsRefusedWithoutBlocking) {
    const fs::path target = dir_ / "Arvendel.zip";
    ASSERT_EQ(::mkfifo(target.c_str(), 0666), 0);
    EXPECT_EQ(Download(target, "payload"), TransferEnd::TargetFailed);
}

TEST_F(TargetFilePosixTest, ANewFileIsTheOwnersAloneAndAnOwnFileIsTruncated) {
    // With no mask, the mode found below is the one the code asked for. A mask such as 0077 would
    // turn even 0666 into 0600 and hide a mistake. The mask belongs to the whole process, so it is
    // restored right after the transfer.
    const mode_t previous = ::umask(0);
    const fs::path target = dir_ / "Arvendel.zip";
    EXPECT_EQ(Download(target, "new package"), TransferEnd::Complete);
    ::umask(previous);
    struct stat status {};
    ASSERT_EQ(::stat(target.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    EXPECT_EQ(ReadFile(target), "new package");

    // The old content is longer than the new, so bytes would remain after "short" if the file were
    // overwritten without being truncated.
    std::ofstream(target) << "a much longer old package that must not leave a tail";
    EXPECT_EQ(Download(target, "short"), TransferEnd::Complete);
    EXPECT_EQ(ReadFile(target), "short");
}

// Continuing a file takes the same care as replacing it, and never makes one.
TEST_F(TargetFilePosixTest, ContinuingAFileRefusesWhatReplacingRefuses) {
    const fs::path victim = dir_ / "victim";
    std::ofstream(victim) << "precious";
    const fs::path link = dir_ / "Arvendel.zip";
    fs::create_symlink(victim, link);
    EXPECT_EQ(Download(link, "payload", 4), TransferEnd::TargetFailed);
    EXPECT_EQ(ReadFile(victim), "precious");

    const fs::path fifo = dir_ / "fifo.zip";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
    EXPECT_EQ(Download(fifo, "payload", 4), TransferEnd::TargetFailed);

    EXPECT_EQ(Download(dir_ / "missing.zip", "payload", 4), TransferEnd::TargetFailed);
    EXPECT_FALSE(fs::exists(dir_ / "missing.zip"));

    const fs::path own = dir_ / "own.zip";
    // Four bytes are already there, so a range from 4 joins on without a gap or an overlap.
    std::ofstream(own) << "0123";
    EXPECT_EQ(Download(own, "4567", 4), TransferEnd::Complete);
    EXPECT_EQ(ReadFile(own), "01234567");

    // A condition rather than a skip, so that the checks above still count when the test does not
    // run as root.
    if (::geteuid() == 0) {
        const fs::path foreign = dir_ / "foreign.zip";
        std::ofstream(foreign) << "someone else's";
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        ::chmod(foreign.c_str(), 0666);
        EXPECT_EQ(Download(foreign, "payload", 4), TransferEnd::TargetFailed);
        EXPECT_EQ(ReadFile(foreign), "someone else's");
    }
}

// A file system that refuses the bytes ends the transfer as a local failure,
// and the unusable partial file goes.
TEST_F(TargetFilePosixTest, AFailedWriteEndsTheTransferAndRemovesThePartialFile) {
    const fs::path target = dir_ / "Arvendel.zip";
    struct sigaction ignore {};
    // By default SIGXFSZ ends the process. When it is ignored, a write beyond the limit fails with
    // an error that the transfer can report.
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousAction {};
    ::sigaction(SIGXFSZ, &ignore, &previousAction);
    rlimit previousLimit{};
    ::getrlimit(RLIMIT_FSIZE, &previousLimit);
    rlimit small = previousLimit;
    // Only the soft limit is lowered. The hard limit stays, so the old value can be set again
    // without privileges.
    small.rlim_cur = 100000;
    ::setrlimit(RLIMIT_FSIZE, &small);
    // 24 full pieces make 98304 bytes, so the limit of 100000 falls inside the 25th of 74. The
    // limit is lifted before the signal's old action returns, so the two never combine to end the
    // process, and both are restored before the checks.
    const TransferEnd end = Download(target, std::string(300000, 'p'));
    ::setrlimit(RLIMIT_FSIZE, &previousLimit);
    ::sigaction(SIGXFSZ, &previousAction, nullptr);

    EXPECT_EQ(end, TransferEnd::TargetFailed);
    EXPECT_FALSE(fs::exists(target));
}

}  // namespace
}  // namespace arvendel::transfer
