// Windows platform code: the target file is shared with nobody while it is written.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "download_url.h"
#include "fake_http_backend.h"
#include "window_recorder.h"

namespace arvendel::transfer {
namespace {

namespace fs = std::filesystem;

// The backend calls beforeRead before it hands out a piece, so a hook can look at the target in
// the middle of a transfer without a second thread. At index 1 the first piece has been read and
// the target is still open.
TEST(TargetFileWin32Test, TheFileIsSharedWithNobodyWhileItIsWritten) {
    const fs::path dir = fs::temp_directory_path() / "target_file_win32";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string target = (dir / "Arvendel.zip").string();

    DWORD errorWhileOpen = 0;
    testing::FakeScript script;
    script.pieces = {"first", "second"};
    script.beforeRead = [&](std::size_t index) {
        if (index != 1) {
            return;
        }
        // This open offers every share mode on purpose. Without FILE_SHARE_WRITE it would clash
        // with the writer's own access and fail whatever sharing the writer had allowed, and the
        // test would prove nothing.
        const HANDLE other = CreateFileA(target.c_str(), GENERIC_READ,
                                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        // The error is read before any other system call can overwrite it; 0 stands for an open
        // that succeeded.
        errorWhileOpen = other == INVALID_HANDLE_VALUE ? GetLastError() : 0;
        if (other != INVALID_HANDLE_VALUE) {
            CloseHandle(other);
        }
    };
    window::WindowRecorder window;
    DownloadRequest request;
    request.url = "http://update.example/download.php?id=1";
    request.targetPath = target;
    const TransferPorts ports{std::make_shared<testing::FakeHttpBackend>(script),
                              std::make_shared<testing::FakeClock>(), &window.messageBoxes()};
    DownloadUrl(request, ports);

    EXPECT_EQ(errorWhileOpen, static_cast<DWORD>(ERROR_SHARING_VIOLATION));
    // The two pieces make 5 + 6 = 11 bytes, so the refused open did not disturb the writing.
    EXPECT_EQ(fs::file_size(target), 11u);
    EXPECT_TRUE(fs::remove(target));
    fs::remove_all(dir);
}

}  // namespace
}  // namespace arvendel::transfer
