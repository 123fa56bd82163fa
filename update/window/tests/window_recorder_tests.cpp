/*
 * Checks that the window recorder turns calls on its separate controls into lines of text in a
 * single list, in call order, and that the string table returns the expected texts. Each recorder
 * test builds its own recorder, calls the controls through their accessors and compares what
 * Operations() returns.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "ui_strings.h"
#include "window_recorder.h"

namespace arvendel::window {
namespace {

using ::testing::ElementsAre;

TEST(WindowRecorder, KeepsOperationsOfAllControlsInOneOrder) {
    WindowRecorder recorder;
    recorder.progressBar().Show();
    recorder.progressBar().SetPosition(0);
    recorder.progressBar().SetRange(0, 5);
    recorder.progressBar().SetRange32(0, 10000);
    recorder.statusBar().SetPartText(2, "4 KB von 9 KB");
    recorder.statusText().Set("Installing Arvendel...");
    recorder.statusBar().Hide();
    recorder.finishNotice().SendUpdateFinished();
    recorder.messageBoxes().ShowMessage("Error allocating memory");
    recorder.progressBar().Hide();
    EXPECT_THAT(recorder.Operations(),
                ElementsAre("progress.show", "progress.pos 0", "progress.range 0 5",
                            "progress.range32 0 10000", "status.part 2 4 KB von 9 KB",
                            "text 'Installing Arvendel...'", "status.hide", "finished",
                            "message 'Error allocating memory'", "progress.hide"));
    // Clear empties the list, so one recorder can serve several phases of a test.
    recorder.Clear();
    EXPECT_TRUE(recorder.Operations().empty());
}

TEST(WindowRecorder, CopiesTextsSoCallersMayReuseTheirBuffers) {
    WindowRecorder recorder;
    std::string buffer = "first";
    recorder.statusBar().SetPartText(1, buffer);
    // Changing the buffer after the call would show up in the record if the recorder had kept only
    // a view of it.
    buffer = "other";
    EXPECT_THAT(recorder.Operations(), ElementsAre("status.part 1 first"));
}

TEST(WindowRecorder, MessageCallbackSeesTheBoxWhileItIsOpen) {
    WindowRecorder recorder;
    std::vector<std::string> seenBeforeReturn;
    // The callback takes its snapshot inside ShowMessage, so the message must be recorded before
    // the callback runs. It also calls Operations() from there, which must not block.
    recorder.OnMessage([&](std::string_view) { seenBeforeReturn = recorder.Operations(); });
    recorder.statusText().Set("a");
    recorder.messageBoxes().ShowMessage("box");
    EXPECT_THAT(seenBeforeReturn, ElementsAre("text 'a'", "message 'box'"));
}

TEST(WindowRecorder, RecordsFromAnotherThread) {
    WindowRecorder recorder;
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i) recorder.progressBar().SetPosition(i);
    });
    // Joining first makes sure that all 1000 calls are finished before the list is read; the last
    // one carries position 999.
    worker.join();
    auto operations = recorder.Operations();
    ASSERT_EQ(operations.size(), 1000u);
    EXPECT_EQ(operations.back(), "progress.pos 999");
}

TEST(UiStrings, TextsOfTheStringTable) {
    EXPECT_EQ(UiString(UiStringId::IDS_DOWNLOADING), "Downloading Arvendel.zip...");
    EXPECT_EQ(UiString(UiStringId::IDS_TRANSFER_AMOUNT), "%d KB von %d KB");
    // An id outside the table gives an empty text rather than a failure.
    EXPECT_EQ(UiString(static_cast<UiStringId>(999)), "");
}

}  // namespace
}  // namespace arvendel::window
