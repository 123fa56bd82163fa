/*
 * Checks that the recorder turns calls on its five ports into one ordered list of text entries.
 * Each test drives the ports as production code would, then compares the list returned by
 * Operations() with the exact words expected, so changing an entry's spelling means changing these
 * tests too. The later tests cover text ownership, the message callback and recording from a
 * second thread.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "window_recorder.h"

namespace arvendel::window {
namespace {

using ::testing::ElementsAre;

TEST(WindowRecorder, KeepsOperationsOfAllPortsInOneOrder) {
    WindowRecorder recorder;
    recorder.progressBar().ShowAtZero();
    recorder.progressBar().SetTotal(5);
    recorder.progressBar().Advance(3);
    recorder.statusBar().ShowName("/tmp/Arvendel.zip");
    recorder.statusBar().ShowAmount(4096, 10000);
    recorder.statusBar().ShowPercent(40);
    // 51200 bytes are 50 KB, and 50 / 1.5 s is 33.33..., which the one-decimal format records as
    // "33.3".
    recorder.statusBar().ShowRate(51200.0 / 1024 / 1.5);
    recorder.statusText().Show(UpdateStep::Installing);
    recorder.statusBar().Clear();
    recorder.statusBar().Hide();
    recorder.finishNotice().SendUpdateFinished();
    recorder.messageBoxes().ShowOutOfMemory();
    recorder.messageBoxes().ShowNetworkFailure("host not found");
    recorder.progressBar().Hide();
    EXPECT_THAT(recorder.Operations(),
                ElementsAre("progress.show 0", "progress.total 5", "progress.advance 3",
                            "status.name /tmp/Arvendel.zip", "status.amount 4096 10000",
                            "status.percent 40", "status.rate 33.3", "text installing",
                            "status.clear", "status.hide", "finished", "message out-of-memory",
                            "message network 'host not found'", "progress.hide"));
    recorder.Clear();
    EXPECT_TRUE(recorder.Operations().empty());
}

TEST(WindowRecorder, NamesEveryStepApart) {
    WindowRecorder recorder;
    // The steps are listed by hand, so a new enumerator is covered only once it is added both here
    // and to the expected words.
    for (const UpdateStep step :
         {UpdateStep::Downloading, UpdateStep::Installing, UpdateStep::InstallFailed,
          UpdateStep::InstallDone, UpdateStep::Restoring, UpdateStep::RestoreFailed,
          UpdateStep::RestoreDone, UpdateStep::NoPreviousVersion}) {
        recorder.statusText().Show(step);
    }
    EXPECT_THAT(recorder.Operations(),
                ElementsAre("text downloading", "text installing", "text install-failed",
                            "text install-done", "text restoring", "text restore-failed",
                            "text restore-done", "text no-previous-version"));
}

TEST(WindowRecorder, CopiesTextsSoCallersMayReuseTheirBuffers) {
    WindowRecorder recorder;
    std::string buffer = "first";
    recorder.statusBar().ShowName(buffer);
    // Overwriting the buffer after the call shows that the entry holds its own characters, not a
    // view of the caller's.
    buffer = "other";
    EXPECT_THAT(recorder.Operations(), ElementsAre("status.name first"));
}

TEST(WindowRecorder, MessageCallbackSeesTheBoxWhileItIsOpen) {
    WindowRecorder recorder;
    std::vector<std::string> seenBeforeReturn;
    // Operations() takes the recorder's mutex, so this callback would deadlock if it were called
    // with that mutex still held.
    recorder.OnMessage([&](std::string_view) { seenBeforeReturn = recorder.Operations(); });
    recorder.statusText().Show(UpdateStep::Downloading);
    recorder.messageBoxes().ShowNetworkFailure("box");
    EXPECT_THAT(seenBeforeReturn, ElementsAre("text downloading", "message network 'box'"));
}

TEST(WindowRecorder, RecordsFromAnotherThread) {
    WindowRecorder recorder;
    std::thread worker([&] {
        for (std::uint32_t i = 0; i < 1000; ++i)
            recorder.progressBar().Advance(i);
    });
    // Joining first guarantees that all 1000 entries, 0 to 999, are in the log before it is read.
    worker.join();
    auto operations = recorder.Operations();
    ASSERT_EQ(operations.size(), 1000u);
    EXPECT_EQ(operations.back(), "progress.advance 999");
}

}  // namespace
}  // namespace arvendel::window
