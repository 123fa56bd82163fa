// The update dialog of this build, run for real (under Xvfb): what its
// controls show in each state, the status bar's layout and hiding, the finish
// message, closing at any time, and window operations that never hang.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "dialog_driver.h"
#include "download_url.h"
#include "http_test_server.h"
#include "recorded_message_boxes.h"
#include "run_update.h"
#include "window_recorder.h"

namespace arvendel::app::tests {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using window::UpdateStep;

// Polls until `condition` holds; posted display updates arrive a little later
// than the call that posted them.
bool Eventually(const std::function<bool()>& condition) {
    // The steady clock keeps the limit at ten seconds even if the system time is changed while a
    // test runs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Looks once more after the deadline, so a condition that came true during the last sleep
    // still counts. A timeout is only returned, not reported: callers that drop the result rely on
    // their later expectations to fail.
    return condition();
}

class UpdateDialogTest : public ::testing::Test {
  protected:
    RecordedMessageBoxes messages;
    // Declared after the message boxes because it is built with a reference to them. Members are
    // destroyed in reverse order, so the dialog goes first and the reference stays valid for as
    // long as the dialog exists.
    std::unique_ptr<DialogDriver> dialog = MakeDialogDriver(messages);
};

TEST_F(UpdateDialogTest, WaitsASecondThenHandsTheFilledJobToOneWorker) {
    // Taken before Run, so the measured delay also includes creating the window. The bound of 900
    // ms below leaves a tenth of a second of slack under the full second.
    const auto shown = std::chrono::steady_clock::now();
    std::atomic<int> runs{0};
    sequence::UpdateJob seen;
    std::string waitingLine = "not read";
    std::string waitingPart;
    std::array<int, kStatusPartCount> parts{};
    int width = 0;
    bool statusBarShown = false;
    std::chrono::steady_clock::duration delay{};
    dialog->Run(
        [&](sequence::UpdateJob* job) {
            delay = std::chrono::steady_clock::now() - shown;
            ++runs;
            // The job is copied so that it can be examined after Run. The pointers in the copy are
            // then only compared with null and never followed.
            seen = *job;
            // Still the waiting state: nothing has been shown yet.
            waitingLine = dialog->StatusLine();
            waitingPart = dialog->StatusPart(2);
            parts = dialog->StatusBarParts();
            width = dialog->WindowWidth();
            statusBarShown = dialog->StatusBarVisible();
            // Escape comes last because Run may return from here on, and the expectations read the
            // captured variables without a lock. Whatever they need has to be written by now.
            dialog->PressEscape();
        },
        false);
    EXPECT_EQ(runs, 1);
    EXPECT_GE(delay, std::chrono::milliseconds(900));
    EXPECT_NE(seen.progressBar, nullptr);
    EXPECT_NE(seen.statusBar, nullptr);
    EXPECT_NE(seen.statusText, nullptr);
    // After a successful update the window stays until the user closes it.
    EXPECT_EQ(seen.dialogWindow, nullptr);
    EXPECT_EQ(seen.programFolder, TestProgramFolder());
    EXPECT_TRUE(seen.packagePath.empty());
    EXPECT_EQ(dialog->ProgramFolder(), TestProgramFolder());
    EXPECT_EQ(waitingLine, "");
    EXPECT_EQ(waitingPart, "");
    EXPECT_TRUE(statusBarShown);
    // Both dialogs fit the parts to their longest texts (the builds' own
    // fitting tests hold them to that); part 0 never shows, and the last
    // runs to the right edge.
    EXPECT_EQ(parts[0], 0);
    EXPECT_EQ(parts[kStatusPartCount - 1], -1);
    // Every part between keeps a width of its own, inside the window.
    for (int i = 1; i + 1 < kStatusPartCount; ++i) {
        // Each entry is the right edge of its part, so part i is parts[i] - parts[i - 1] wide and
        // a strict rise means a width above zero. The loop stops before the last part, whose -1
        // would fail this comparison.
        EXPECT_GT(parts[i], parts[i - 1]) << "part " << i;
    }
    EXPECT_LT(parts[kStatusPartCount - 2], width);
    EXPECT_TRUE(messages.Texts().empty());
}

// The worker's window operations in the order the update makes them, and
// what the window shows after each step.
TEST_F(UpdateDialogTest, ShowsEachStateOfASuccessfulUpdateAndHidesTheStatusBar) {
    struct Seen {
        std::string line;
        std::uint32_t position = 0;
        std::uint32_t high = 0;
        std::string amount;
        bool progressShown = false;
    } downloading, installing;
    std::string doneLine;
    bool statusBarHidden = false;
    bool windowStayed = false;
    dialog->Run(
        [&](sequence::UpdateJob* job) {
            job->statusText->Show(UpdateStep::Downloading);
            job->progressBar->ShowAtZero();
            job->statusBar->ShowName("/tmp/Arvendel.zip");
            job->progressBar->SetTotal(10000);
            job->progressBar->Advance(4096);
            job->statusBar->ShowAmount(4096, 10000);
            // Waits for the posted position before the snapshot is taken. The result is dropped on
            // purpose of no loss: after a timeout the expectations on the snapshot fail and show
            // the values that were found.
            Eventually([&] { return dialog->ProgressPosition() == 4096; });
            downloading = {dialog->StatusLine(), dialog->ProgressPosition(), dialog->ProgressHigh(),
                           dialog->StatusPart(2), dialog->ProgressVisible()};
            job->progressBar->Hide();
            // No later step writes to the parts of the bar, so the empty amount expected while
            // installing rests on this call.
            job->statusBar->Clear();

            job->statusText->Show(UpdateStep::Installing);
            job->progressBar->ShowAtZero();
            // The bar now counts entries instead of bytes: with a total of 3, position 3 is the
            // full bar, and the upper limit of 10000 from the download must be gone.
            job->progressBar->SetTotal(3);
            for (std::uint32_t entry = 1; entry <= 3; ++entry) {
                job->progressBar->Advance(entry);
            }
            Eventually([&] { return dialog->ProgressPosition() == 3; });
            installing = {dialog->StatusLine(), dialog->ProgressPosition(), dialog->ProgressHigh(),
                          dialog->StatusPart(2), dialog->ProgressVisible()};

            job->statusText->Show(UpdateStep::InstallDone);
            job->statusBar->Hide();
            // A null dialogWindow means that the window is left for the user to close. Sending the
            // message would end the dialog, as TheFinishMessageEndsTheDialog shows, and the window
            // would not stay.
            if (job->dialogWindow != nullptr) {
                job->dialogWindow->SendUpdateFinished();
            }
            doneLine = dialog->StatusLine();
            statusBarHidden = Eventually([&] { return !dialog->StatusBarVisible(); });
            // Gives a close or a late message time to take effect before the window is measured;
            // without the pause a window about to vanish could still pass as one that stayed.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            windowStayed = dialog->WindowWidth() > 0;
            dialog->PressEscape();
        },
        false);
    EXPECT_EQ(downloading.line, "Downloading Arvendel.zip...");
    EXPECT_EQ(downloading.position, 4096u);
    // A kilobyte is 1024 bytes here and fractions are dropped, not rounded: 4096 / 1024 is 4, and
    // 10000 / 1024 is about 9.77 but shows as 9.
    EXPECT_EQ(downloading.amount, "4 KB von 9 KB");
    EXPECT_TRUE(downloading.progressShown);
    EXPECT_EQ(installing.line, "Installing Arvendel...");
    EXPECT_EQ(installing.position, 3u);
    EXPECT_EQ(installing.high, 3u);
    EXPECT_EQ(installing.amount, "");
    EXPECT_EQ(doneLine, "Installation complete. Please close this window to restart Arvendel.");
    EXPECT_TRUE(statusBarHidden);
    EXPECT_TRUE(windowStayed);
}

// A transfer at loopback speed reports far faster than a window can draw.
TEST_F(UpdateDialogTest, AFloodOfProgressNeitherFreezesNorFloodsTheWindow) {
    // At 1024 bytes a block the total is 204,800,000 bytes, which fits in 32 bits, so none of the
    // amounts computed below wraps around.
    constexpr std::uint32_t kBlocks = 200000;
    std::chrono::steady_clock::duration textSetTook{};
    bool latestShown = false;
    std::string part4;
    dialog->Run(
        [&](sequence::UpdateJob* job) {
            job->progressBar->SetTotal(kBlocks);
            for (std::uint32_t block = 1; block <= kBlocks; ++block) {
                job->progressBar->Advance(block);
                job->statusBar->ShowAmount(block * 1024, kBlocks * 1024);
                job->statusBar->ShowRate(block);
            }
            const auto start = std::chrono::steady_clock::now();
            // Set directly behind the flood, so the time taken includes any wait for progress
            // updates that are still queued in front of it.
            job->statusText->Show(UpdateStep::Installing);
            textSetTook = std::chrono::steady_clock::now() - start;
            // Values in between may be skipped, but the last ones have to appear. That is why the
            // wait is for the final position and the final amount together.
            latestShown = Eventually([&] {
                return dialog->ProgressPosition() == kBlocks &&
                       dialog->StatusPart(2) == "200000 KB von 200000 KB";
            });
            part4 = dialog->StatusPart(4);
            dialog->PressEscape();
        },
        false);
    EXPECT_TRUE(latestShown);
    // The rate is passed in KB per second already: 200000 shows as 200000.0, whereas the amounts
    // are given in bytes and divided by 1024.
    EXPECT_EQ(part4, "200000.0 KB/s");
    EXPECT_LT(textSetTook, std::chrono::seconds(5));
}

TEST_F(UpdateDialogTest, EnterEndsTheDialogLikeEscape) {
    std::atomic<bool> pressed{false};
    dialog->Run(
        [&](sequence::UpdateJob* job) {
            job->statusText->Show(UpdateStep::Downloading);
            dialog->PressEnter();
            pressed = true;
        },
        false);
    EXPECT_TRUE(pressed);
    // The worker can still be reached after the dialog has ended. A dialog closed before its first
    // second is over has none, so this also shows that the worker had started.
    EXPECT_NE(dialog->Worker(), nullptr);
}

TEST_F(UpdateDialogTest, TheFinishMessageEndsTheDialog) {
    std::atomic<bool> returned{false};
    dialog->Run(
        [&](sequence::UpdateJob*) {
            dialog->FinishNotice().SendUpdateFinished();
            returned = true;
        },
        false);
    // The message can end the dialog, and with it Run, before the worker reaches its next line.
    // Waiting here shows that the sender is not left hanging, and it keeps the captured flag alive
    // until the worker has written it.
    ASSERT_TRUE(Eventually([&] { return returned.load(); }));
    EXPECT_NE(dialog->Worker(), nullptr);
}

TEST_F(UpdateDialogTest, WithoutAStatusBarItSaysSoAndRunsOn) {
    // A marker that is never followed. It becomes null only if the worker ran and was handed a
    // null status bar, so a worker that never started cannot pass for one without a bar.
    window::TransferStatus* statusBar = reinterpret_cast<window::TransferStatus*>(1);
    dialog->Run(
        [&](sequence::UpdateJob* job) {
            statusBar = job->statusBar;
            job->statusText->Show(UpdateStep::Downloading);
            dialog->PressEscape();
        },
        true);
    EXPECT_EQ(statusBar, nullptr);
    EXPECT_THAT(messages.Texts(), ElementsAre("Status Bar not created!"));
}

TEST_F(UpdateDialogTest, ClosedWithinTheFirstSecondNoWorkerStarts) {
    // Run blocks this thread until the dialog closes, so Escape has to come from another one. 300
    // ms leaves the window time to appear and is still well inside the second before the worker
    // starts.
    std::thread closer([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        dialog->PressEscape();
    });
    std::atomic<bool> ran{false};
    dialog->Run([&](sequence::UpdateJob*) { ran = true; }, false);
    closer.join();
    // Carries the test past the moment at which the worker would have started, so a start that was
    // still pending after the close would show up in the flag.
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    EXPECT_FALSE(ran);
    EXPECT_EQ(dialog->Worker(), nullptr);
    // The folder is known although no worker ever ran, so it does not depend on the job being
    // handed over.
    EXPECT_EQ(dialog->ProgramFolder(), TestProgramFolder());
}

TEST_F(UpdateDialogTest, WindowOperationsAfterTheWindowHasClosedReturnAtOnce) {
    std::atomic<bool> closed{false};
    std::atomic<bool> done{false};
    std::chrono::steady_clock::duration took{};
    dialog->Run(
        [&](sequence::UpdateJob* job) {
            dialog->PressEscape();
            // Holds the worker back until Run has returned, which is when the flag is set. The
            // operations below therefore meet a dialog that has ended, not one that is still
            // closing.
            while (!closed) {
                std::this_thread::yield();
            }
            const auto start = std::chrono::steady_clock::now();
            job->statusText->Show(UpdateStep::InstallFailed);
            job->progressBar->Advance(1);
            job->progressBar->ShowAtZero();
            job->statusBar->ShowName("x");
            job->statusBar->Hide();
            took = std::chrono::steady_clock::now() - start;
            // Set last: the measured time is not atomic, and it is read only after this flag has
            // been seen, an order that makes the plain read valid.
            done = true;
        },
        false);
    closed = true;
    // Ends the test early if the worker is stuck, since the time would then mean nothing.
    // Otherwise it also keeps the captured variables alive until the worker has finished with
    // them.
    ASSERT_TRUE(Eventually([&] { return done.load(); }));
    EXPECT_LT(took, std::chrono::seconds(2));
    dialog->Worker()->JoinIfFinished();
}

// The real worker against a loopback server that has no package: the window
// shows the download, then the failure, and stays open.
TEST_F(UpdateDialogTest, AFailedUpdateShowsTheFailureTextAndTheWindowStays) {
    testsupport::HttpTestServer server;
    server.Enqueue(
        {testsupport::HttpResponse("HTTP/1.0 404 Not Found", {"Content-Length: 0"}, "")});
    // The name is the same in each run, so whatever an earlier run left behind is removed first.
    // An old Arvendel.zip would otherwise spoil the check at the end.
    const auto temporary = std::filesystem::temp_directory_path() / "arvendel-dialog-test";
    std::filesystem::remove_all(temporary);
    std::filesystem::create_directories(temporary);
    window::WindowRecorder engineMessages;
    const transfer::TransferPorts ports =
        transfer::PlatformTransferPorts(&engineMessages.messageBoxes());
    sequence::UpdateEnvironment environment;
    environment.transferPorts = &ports;
    environment.packageUrl = server.Url("/download.php?id=1");
    // Any key of this length serves here: the server answers 404, so there is no package whose
    // signature could be checked against it.
    environment.packageKey = std::string(64, 'a');
    environment.temporaryFolder =
        temporary.string() + static_cast<char>(std::filesystem::path::preferred_separator);
    std::string line;
    bool statusBarShown = false;
    const std::string reason = "The server answered 404 (Not Found).";
    std::string reasonShown;
    int partsAfter = 0;
    dialog->Run(
        [&](sequence::UpdateJob* job) {
            sequence::RunUpdate(job, environment);
            line = dialog->StatusLine();
            // The reason, one line across the whole bar.
            Eventually([&] { return dialog->StatusPart(0) == reason; });
            reasonShown = dialog->StatusPart(0);
            // The bar goes from its several parts to a single one. Part 0 otherwise has no width,
            // so text placed there could not be seen without this change.
            partsAfter = dialog->StatusBarPartCount();
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            statusBarShown = dialog->StatusBarVisible();
            dialog->PressEscape();
        },
        false);
    EXPECT_EQ(line, "Error encountered while installing. Please re-run Update.");
    EXPECT_EQ(reasonShown, reason);
    EXPECT_EQ(partsAfter, 1);
    EXPECT_TRUE(statusBarShown);
    // An assertion rather than an expectation, because the next line reads the first request and
    // must not run when there is none.
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_THAT(server.Requests()[0], ::testing::StartsWith("GET /download.php?id=1 HTTP/1.0\r\n"));
    // The engine has message boxes of its own, recorded apart from the dialog's. None may appear,
    // since the reason is shown in the status bar instead.
    EXPECT_TRUE(engineMessages.Operations().empty());
    EXPECT_FALSE(std::filesystem::exists(temporary / "Arvendel.zip"));
    std::filesystem::remove_all(temporary);
}

}  // namespace
}  // namespace arvendel::app::tests
