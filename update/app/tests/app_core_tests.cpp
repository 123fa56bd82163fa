/*
 * Checks the parts of the updater that need no real window: the status bar's layout, the program
 * paths, the coalescing of display updates, the handover of tasks to the window thread, and the
 * order of the application's steps. Layout cases come from tables of inputs and expected edges.
 * Where threads meet, a test plays the window thread itself and runs the other side in a
 * std::thread or std::async, or holds a worker back with a promise until its state has been
 * checked. FakePlatform stands in for the system and records the calls made to it.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "pending_display.h"
#include "program_folder.h"
#include "status_parts.h"
#include "ui_strings.h"
#include "update_app.h"
#include "window_lifetime.h"

namespace arvendel::app {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

struct StatusPartsCase {
    int width;
    std::array<int, kStatusPartCount> parts;
};

class StatusPartsTest : public ::testing::TestWithParam<StatusPartsCase> {};

TEST_P(StatusPartsTest, RightEdgesAreFractionsOfTheWindowWidth) {
    EXPECT_THAT(StatusParts(GetParam().width), ElementsAreArray(GetParam().parts));
}

// For 381: 381 * 6 / 12 is 190.5, cut to 190; 381 * 9 / 12 is 285.75, cut to 285; 381 * 10 / 12 is
// 317.5, cut to 317. Width 12 divides evenly, and 11 shows the cut at small sizes.
INSTANTIATE_TEST_SUITE_P(Widths, StatusPartsTest,
                         ::testing::Values(StatusPartsCase{381, {0, 190, 285, 317, -1}},
                                           StatusPartsCase{0, {0, 0, 0, 0, -1}},
                                           StatusPartsCase{11, {0, 5, 8, 9, -1}},
                                           StatusPartsCase{12, {0, 6, 9, 10, -1}},
                                           // Signed division truncates towards zero.
                                           StatusPartsCase{-13, {0, -6, -9, -10, -1}}));

TEST(StatusPartWidths, TurnRightEdgesIntoWidthsWithTheRestForTheLastPart) {
    EXPECT_THAT(StatusPartWidths(StatusParts(381)), ElementsAre(0, 190, 95, 32, -1));
    // Edges that run backwards give empty parts, never negative widths.
    EXPECT_THAT(StatusPartWidths({0, 50, 40, 60, -1}), ElementsAre(0, 50, 0, 10, -1));
}

struct FittedPartsCase {
    const char* name;
    int barWidth;
    std::array<int, kStatusPartCount> needed;
    std::array<int, kStatusPartCount> parts;
};

class FittedStatusPartsTest : public ::testing::TestWithParam<FittedPartsCase> {};

TEST_P(FittedStatusPartsTest, FiguresTakeWhatTheyNeedFromTheRightAndTheNameTheRest) {
    EXPECT_THAT(FittedStatusParts(GetParam().barWidth, GetParam().needed),
                ElementsAreArray(GetParam().parts));
}

// room_to_spare, traced from the right: 381 - 90 = 291, 291 - 35 = 256, 256 - 150 = 106, and the
// name gets 106. too_narrow: 200 - 90 = 110, 110 - 35 = 75, and 75 - 150 falls below 0 and becomes
// 0. In negative_need_is_none the -20 counts as 0, so two edges meet at 280.
INSTANTIATE_TEST_SUITE_P(
    Widths, FittedStatusPartsTest,
    ::testing::Values(
        FittedPartsCase{"room_to_spare", 381, {0, 0, 150, 35, 90}, {0, 106, 256, 291, -1}},
        // Parts 0 and 1 ask for nothing: whatever they are given is not read.
        FittedPartsCase{"first_two_not_read", 381, {500, 500, 150, 35, 90}, {0, 106, 256, 291, -1}},
        FittedPartsCase{"exactly_full", 275, {0, 0, 150, 35, 90}, {0, 0, 150, 185, -1}},
        // Too narrow: the name goes first, then the amount is cut.
        FittedPartsCase{"too_narrow", 200, {0, 0, 150, 35, 90}, {0, 0, 75, 110, -1}},
        FittedPartsCase{"far_too_narrow", 50, {0, 0, 150, 35, 90}, {0, 0, 0, 0, -1}},
        FittedPartsCase{"empty_texts", 300, {0, 0, 0, 0, 0}, {0, 300, 300, 300, -1}},
        FittedPartsCase{"negative_need_is_none", 300, {0, 0, -20, 10, 10}, {0, 280, 280, 290, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ProgramFolder, IsThePathUpToAndIncludingTheLastSeparator) {
    EXPECT_EQ(ProgramFolderOf("C:\\Program Files\\Arvendel\\Update.exe", '\\'),
              "C:\\Program Files\\Arvendel\\");
    EXPECT_EQ(ProgramFolderOf("/opt/arvendel/Update", '/'), "/opt/arvendel/");
    EXPECT_EQ(ProgramFolderOf("/Update", '/'), "/");
    EXPECT_EQ(ProgramFolderOf("Update.exe", '\\'), "");
    EXPECT_EQ(ProgramFolderOf("", '\\'), "");
    EXPECT_EQ(HostProgramPath("C:\\A B\\"), "C:\\A B\\Arvendel.exe");
}

TEST(PendingProgress, OnePositionMessageWaitsAndItCarriesTheLatestValue) {
    PendingProgress pending;
    EXPECT_TRUE(pending.SetPosition(1));
    EXPECT_FALSE(pending.SetPosition(2));
    EXPECT_FALSE(pending.SetPosition(3));
    EXPECT_EQ(pending.TakePosition(), 3u);
    // Handled: a message that arrives without a new value is left alone.
    EXPECT_EQ(pending.TakePosition(), std::nullopt);
    EXPECT_TRUE(pending.SetPosition(4));
    EXPECT_EQ(pending.LatestPosition(), 4u);
}

TEST(PendingProgress, RangesCoalesceApartFromPositions) {
    PendingProgress pending;
    EXPECT_EQ(pending.LatestPosition(), std::nullopt);
    EXPECT_TRUE(pending.SetRange({0, 5}));
    EXPECT_TRUE(pending.SetPosition(0));
    // False because of the waiting range alone; positions have a flag of their own.
    EXPECT_FALSE(pending.SetRange({0, 10000}));
    EXPECT_EQ(pending.TakeRange(), (PendingProgress::Range{0, 10000}));
    EXPECT_EQ(pending.TakeRange(), std::nullopt);
    EXPECT_EQ(pending.TakePosition(), 0u);
}

TEST(PendingProgress, APostThatFailedLetsTheNextValuePostAgain) {
    PendingProgress pending;
    EXPECT_TRUE(pending.SetPosition(1));
    // Without the cancel the flag would stay up with no message in the queue, and later
    // SetPosition calls would return false.
    pending.CancelPosition();
    EXPECT_TRUE(pending.SetPosition(2));
    EXPECT_TRUE(pending.SetRange({0, 1}));
    pending.CancelRange();
    EXPECT_TRUE(pending.SetRange({0, 2}));
}

TEST(PendingStatusParts, EachPartHasItsOwnWaitingMessageAndCopiesItsText) {
    PendingStatusParts pending;
    std::string buffer = "1 KB von 9 KB";
    EXPECT_TRUE(pending.SetPart(2, buffer));
    buffer = "overwritten by the caller";
    EXPECT_FALSE(pending.SetPart(2, "2 KB von 9 KB"));
    EXPECT_TRUE(pending.SetPart(3, "22 %"));
    EXPECT_EQ(pending.TakePart(2), "2 KB von 9 KB");
    EXPECT_EQ(pending.TakePart(2), std::nullopt);
    EXPECT_EQ(pending.TakePart(3), "22 %");
    // An empty text still counts as an update, so a part can be blanked: the take gives "", not
    // nullopt.
    EXPECT_TRUE(pending.SetPart(2, ""));
    EXPECT_EQ(pending.TakePart(2), "");
}

TEST(PendingStatusParts, PartsTheBarDoesNotHaveAreIgnored) {
    PendingStatusParts pending;
    EXPECT_FALSE(pending.SetPart(-1, "x"));
    EXPECT_FALSE(pending.SetPart(5, "x"));
    EXPECT_EQ(pending.TakePart(5), std::nullopt);
    pending.CancelPart(7);
}

// A worker reporting as fast as it can against a window thread that handles
// one message at a time: the queue never holds more than one message per
// kind, and the last handled value is the last one reported.
TEST(PendingProgress, AFloodOfReportsNeverQueuesMoreThanOneMessage) {
    PendingProgress pending;
    std::atomic<int> queued{0};
    std::atomic<int> mostQueued{0};
    std::atomic<bool> done{false};
    constexpr std::uint32_t kReports = 200000;
    std::thread worker([&] {
        for (std::uint32_t i = 1; i <= kReports; ++i) {
            if (pending.SetPosition(i)) {
                // Counts the message as posted; the count can exceed 1 only if SetPosition
                // returned true while one was still queued.
                const int now = ++queued;
                int seen = mostQueued.load();
                while (now > seen && !mostQueued.compare_exchange_weak(seen, now)) {
                }
            }
        }
        done = true;
    });
    std::uint32_t shown = 0;
    for (;;) {
        // Read before queued. The other way round, the worker could post its last message and
        // finish between the two reads, and the loop would end with that message unhandled.
        const bool finished = done.load();
        if (queued.load() > 0) {
            // The message leaves the queue, then the window handles it.
            --queued;
            // Taken after the count has gone down. Taking first would lower the flag early, and
            // the worker could post again before the decrement and bring the count to 2.
            if (auto value = pending.TakePosition()) {
                EXPECT_GE(*value, shown);
                shown = *value;
            }
        } else if (finished) {
            break;
        }
    }
    worker.join();
    EXPECT_EQ(mostQueued.load(), 1);
    // The last report either posted its own message or found one waiting that then carries its
    // value, so 200000 is shown in both cases.
    EXPECT_EQ(shown, kReports);
}

TEST(WindowLifetime, CallRunsTheTaskOnTheWindowThreadAndWaitsForIt) {
    auto lifetime = WindowLifetime::Create();
    std::vector<WindowLifetime::Task> queue;
    std::mutex queueMutex;
    lifetime->SetPoster([&](WindowLifetime::Task task) {
        std::lock_guard lock(queueMutex);
        queue.push_back(std::move(task));
    });
    std::atomic<bool> ran{false};
    auto call = std::async(std::launch::async, [&] { lifetime->Call([&] { ran = true; }); });
    // The caller waits until the window thread has run the task.
    EXPECT_EQ(call.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    for (;;) {
        // Taken anew on each pass, so that the poster gets its chance to push. The task runs with
        // the lock held and must therefore not post.
        std::lock_guard lock(queueMutex);
        if (!queue.empty()) {
            queue.front()();
            break;
        }
    }
    call.get();
    EXPECT_TRUE(ran);
}

TEST(WindowLifetime, ClosingWakesAWaitingCallAndLaterCallsReturnAtOnce) {
    auto lifetime = WindowLifetime::Create();
    std::vector<WindowLifetime::Task> neverRun;
    lifetime->SetPoster([&](WindowLifetime::Task task) { neverRun.push_back(std::move(task)); });
    // The future of std::async waits for its thread when destroyed, so a Call that Close did not
    // wake would hang the test at its end.
    auto call = std::async(std::launch::async, [&] { lifetime->Call([] {}); });
    EXPECT_EQ(call.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    lifetime->Close();
    EXPECT_EQ(call.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(lifetime->Closing());
    EXPECT_FALSE(lifetime->Post([] {}));
    lifetime->Call([] { ADD_FAILURE() << "ran after the window closed"; });
    // Just the first Call's task: the Post and the Call after Close handed nothing to the poster.
    EXPECT_EQ(neverRun.size(), 1u);
}

TEST(WindowLifetime, NothingIsPostedBeforeTheWindowSetsItsPoster) {
    auto lifetime = WindowLifetime::Create();
    EXPECT_FALSE(lifetime->Post([] {}));
    lifetime->Call([] { ADD_FAILURE() << "ran without a window"; });
}

// Records each call as a line of text in order, so a test compares both what was called and when.
// The public fields set what the network start and the dialog report back.
class FakePlatform : public AppPlatform {
  public:
    bool networkStarts = true;
    std::string programFolder = "C:\\Arvendel\\";
    std::shared_ptr<UpdateWorker> worker;
    std::vector<std::string> events;

    bool StartNetwork() override {
        events.push_back("network");
        return networkStarts;
    }
    void ShowMessage(std::string_view text) override {
        events.push_back("message " + std::string(text));
    }
    DialogOutcome RunDialog() override {
        events.push_back("dialog");
        return {programFolder, worker};
    }
    void StartHost(const std::string& programPath) override {
        events.push_back("host " + programPath);
    }
};

TEST(UpdateApp, WithoutTheNetworkOnlyTheMessageIsShownAndTheHostNotStarted) {
    FakePlatform platform;
    platform.networkStarts = false;
    UpdateApp update(platform);
    EXPECT_FALSE(update.InitInstance());
    EXPECT_THAT(platform.events,
                ElementsAre("network", "message Windows sockets initialization failed."));
}

TEST(UpdateApp, StartsTheHostFromTheProgramFolderWhenTheDialogHasEnded) {
    FakePlatform platform;
    platform.programFolder = "C:\\Program Files\\Arvendel\\";
    UpdateApp update(platform);
    EXPECT_FALSE(update.InitInstance());
    EXPECT_THAT(platform.events,
                ElementsAre("network", "dialog", "host C:\\Program Files\\Arvendel\\Arvendel.exe"));
    // The fake's worker is null by default, which counts as none running.
    EXPECT_FALSE(update.WorkerStillRunning());
}

TEST(UpdateApp, WithoutAProgramFolderNoHostIsLookedFor) {
    FakePlatform platform;
    platform.programFolder.clear();
    UpdateApp update(platform);
    update.InitInstance();
    EXPECT_THAT(platform.events, ElementsAre("network", "dialog"));
}

TEST(UpdateApp, TellsWhetherTheWorkerStillRunsWhenTheHostHasStarted) {
    // Holds the worker in its procedure until set_value, so it is surely still running at the
    // first check.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto owner = std::make_shared<sequence::UpdateJob>();
    FakePlatform platform;
    platform.worker = UpdateWorker::Start([released](sequence::UpdateJob*) { released.wait(); },
                                          owner.get(), owner);
    UpdateApp running(platform);
    running.InitInstance();
    EXPECT_TRUE(running.WorkerStillRunning());
    EXPECT_EQ(platform.events.back(), "host C:\\Arvendel\\Arvendel.exe");

    release.set_value();
    // The thread ends some time after set_value, so the second app is made only once Finished
    // reports it.
    while (!platform.worker->Finished()) {
        std::this_thread::yield();
    }
    platform.events.clear();
    UpdateApp finished(platform);
    finished.InitInstance();
    EXPECT_FALSE(finished.WorkerStillRunning());
}

TEST(UpdateWorker, KeepsTheJobOwnerAliveWhileTheThreadRuns) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto owner = std::make_shared<sequence::UpdateJob>();
    std::weak_ptr<sequence::UpdateJob> watch = owner;
    std::atomic<bool> sawFolder{false};
    owner->programFolder = "/opt/arvendel/";
    auto worker = UpdateWorker::Start(
        [&, released](sequence::UpdateJob* job) {
            released.wait();
            // Reads the job through the plain pointer after the test has dropped its own share.
            sawFolder = job->programFolder == "/opt/arvendel/";
        },
        owner.get(), owner);
    // From here the worker's share is the only one left, and its procedure still waits, so the job
    // can stay alive only through it.
    owner.reset();
    EXPECT_FALSE(watch.expired());
    release.set_value();
    while (!worker->JoinIfFinished()) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(sawFolder);
}

}  // namespace
}  // namespace arvendel::app
