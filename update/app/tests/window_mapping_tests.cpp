// The worker's window operations as the dialog's controls receive them: the
// status-bar part of each figure, the texts of the string table, and the
// session that hands them to the worker.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "dialog_session.h"
#include "transfer_texts.h"
#include "ui_strings.h"
#include "window_mapping.h"

namespace arvendel::app {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Every control call, in order, in one log.
struct ControlLog {
    std::vector<std::string> calls;
};

// Turns each call into a line of text. Like the three classes after it, it keeps the log by
// reference, so the log must be created first and outlive it.
class LoggedProgress : public ProgressControl {
  public:
    explicit LoggedProgress(ControlLog& log) : log_(log) {}
    void SetPosition(std::uint32_t position) override {
        log_.calls.push_back("pos " + std::to_string(position));
    }
    void SetRange(std::uint32_t high) override {
        // The 0 is fixed text, since the caller gives only the upper end of the range.
        log_.calls.push_back("range 0 " + std::to_string(high));
    }
    void Show() override { log_.calls.push_back("progress show"); }
    void Hide() override { log_.calls.push_back("progress hide"); }

  private:
    ControlLog& log_;
};

class LoggedStatusBar : public StatusBarControl {
  public:
    explicit LoggedStatusBar(ControlLog& log) : log_(log) {}
    void SetPartText(int part, std::string_view text) override {
        // The quotes make an emptied part visible in the log, as in "part 1 ''".
        log_.calls.push_back("part " + std::to_string(part) + " '" + std::string(text) + "'");
    }
    void ShowLine(std::string_view text) override {
        // Worded differently from LoggedLine's "line", so that a text on the whole bar cannot pass
        // for one on the status line.
        log_.calls.push_back("line of the bar '" + std::string(text) + "'");
    }
    void Show() override { log_.calls.push_back("bar show"); }
    void Hide() override { log_.calls.push_back("bar hide"); }

  private:
    ControlLog& log_;
};

class LoggedLine : public StatusLineControl {
  public:
    explicit LoggedLine(ControlLog& log) : log_(log) {}
    void SetText(std::string_view text) override {
        log_.calls.push_back("line '" + std::string(text) + "'");
    }

  private:
    ControlLog& log_;
};

class LoggedBox : public PlatformMessageBox {
  public:
    explicit LoggedBox(ControlLog& log) : log_(log) {}
    void Show(std::string_view text) override {
        log_.calls.push_back("box '" + std::string(text) + "'");
    }

  private:
    ControlLog& log_;
};

TEST(WindowMapping, EachOperationReachesItsControlAsTheWindowShowsIt) {
    struct Case {
        const char* name;
        // Takes all four ports although a case uses one, so that a single table and loop can serve
        // them all.
        std::function<void(window::Progress&, window::TransferStatus&, window::StatusText&,
                           window::MessageBoxes&)>
            operation;
        std::vector<std::string> calls;
    };
    using P = window::Progress;
    using T = window::TransferStatus;
    using S = window::StatusText;
    using M = window::MessageBoxes;
    using window::UpdateStep;
    // Each row lists the complete calls its operation may cause. Kilobytes are cut, not rounded:
    // 10000 / 1024 is 9.77 and shows as 9. For the rate, 51200 bytes are 50 KB, and over 1.5
    // seconds that gives 33.3. Clearing empties parts 1 to 4 and leaves part 0 alone.
    const std::vector<Case> cases = {
        // Emptied before it shows, so that no old position flashes up.
        {"show at zero", [](P& p, T&, S&, M&) { p.ShowAtZero(); }, {"pos 0", "progress show"}},
        {"total", [](P& p, T&, S&, M&) { p.SetTotal(10000); }, {"range 0 10000"}},
        {"advance", [](P& p, T&, S&, M&) { p.Advance(4096); }, {"pos 4096"}},
        {"hide progress", [](P& p, T&, S&, M&) { p.Hide(); }, {"progress hide"}},
        {"name",
         [](P&, T& t, S&, M&) { t.ShowName("/tmp/Arvendel.zip"); },
         {"part 1 '/tmp/Arvendel.zip'"}},
        {"amount", [](P&, T& t, S&, M&) { t.ShowAmount(4096, 10000); }, {"part 2 '4 KB von 9 KB'"}},
        {"percent", [](P&, T& t, S&, M&) { t.ShowPercent(40); }, {"part 3 '40 %'"}},
        {"rate",
         [](P&, T& t, S&, M&) { t.ShowRate(51200.0 / 1024 / 1.5); },
         {"part 4 '33.3 KB/s'"}},
        {"clear",
         [](P&, T& t, S&, M&) { t.Clear(); },
         {"part 1 ''", "part 2 ''", "part 3 ''", "part 4 ''"}},
        {"hide figures", [](P&, T& t, S&, M&) { t.Hide(); }, {"bar hide"}},
        {"failure",
         [](P&, T& t, S&, M&) {
             // A failure is written across the whole bar instead of into a part, and the bare
             // number 404 gains its standard phrase in the text.
             window::FailureReason reason;
             reason.cause = window::FailureCause::ServerStatus;
             reason.status = 404;
             t.ShowFailure(reason);
         },
         {"line of the bar 'The server answered 404 (Not Found).'"}},
        {"downloading",
         [](P&, T&, S& s, M&) { s.Show(UpdateStep::Downloading); },
         {"line 'Downloading Arvendel.zip...'"}},
        {"installing",
         [](P&, T&, S& s, M&) { s.Show(UpdateStep::Installing); },
         {"line 'Installing Arvendel...'"}},
        {"failed",
         [](P&, T&, S& s, M&) { s.Show(UpdateStep::InstallFailed); },
         {"line 'Error encountered while installing. Please re-run Update.'"}},
        {"done",
         [](P&, T&, S& s, M&) { s.Show(UpdateStep::InstallDone); },
         {"line 'Installation complete. Please close this window to restart Arvendel.'"}},
        {"restoring",
         [](P&, T&, S& s, M&) { s.Show(UpdateStep::Restoring); },
         {"line 'Restoring the previous version of Arvendel...'"}},
        {"restore failed",
         [](P&, T&, S& s, M&) { s.Show(UpdateStep::RestoreFailed); },
         {"line 'Error encountered while restoring the previous version. Nothing was changed.'"}},
        {"restored",
         [](P&, T&, S& s, M&) { s.Show(UpdateStep::RestoreDone); },
         {"line 'The previous version is back. Please close this window to restart Arvendel.'"}},
        {"no previous version",
         [](P&, T&, S& s, M&) { s.Show(UpdateStep::NoPreviousVersion); },
         {"line 'There is no previous version to restore. Nothing was changed.'"}},
        {"network failure",
         [](P&, T&, S&, M& m) { m.ShowNetworkFailure("host not found"); },
         {"box 'host not found'"}},
        {"out of memory",
         [](P&, T&, S&, M& m) { m.ShowOutOfMemory(); },
         {"box 'Error allocating memory'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new log for each case keeps the calls of one out of the next. It is declared first
        // because the controls, and through them the ports, refer to it.
        ControlLog log;
        LoggedProgress progressControl(log);
        LoggedStatusBar bar(log);
        LoggedLine line(log);
        LoggedBox box(log);
        ProgressOnControl progress(progressControl);
        TransferStatusOnBar status(bar);
        StatusTextOnLine text(line);
        MessageBoxesOnPlatform messages(box);
        c.operation(progress, status, text, messages);
        // Compares the whole sequence, so an extra, missing or swapped call fails as well.
        EXPECT_THAT(log.calls, ElementsAreArray(c.calls));
    }
}

TEST(TransferTexts, FormatsAmountPercentAndRateFromTheStrings) {
    // Both amounts are cut to whole kilobytes, so 1023 bytes still show as 0. A total of 0 is
    // accepted.
    EXPECT_EQ(AmountText(1023, 0), "0 KB von 0 KB");
    EXPECT_EQ(AmountText(4096, 10000), "4 KB von 9 KB");
    // The largest 32-bit amount, 4294967295 / 1024, is just under 4194304 and is cut to 4194303.
    EXPECT_EQ(AmountText(0xFFFFFFFFu, 0xFFFFFFFFu), "4194303 KB von 4194303 KB");
    EXPECT_EQ(PercentText(40), "40 %");
    // The percentage is not held at 100, since more can arrive than was announced.
    EXPECT_EQ(PercentText(150), "150 %");
    // More than an int can show: the text stops at the largest it can.
    EXPECT_EQ(PercentText(429496729500u), "2147483647 %");
    // The argument is already in KB per second; the text rounds it to one decimal, and whole
    // values keep their ".0".
    EXPECT_EQ(RateText(4.0), "4.0 KB/s");
    EXPECT_EQ(RateText(50.0 / 1.5), "33.3 KB/s");
    EXPECT_EQ(RateText(256.0), "256.0 KB/s");
    EXPECT_EQ(RateText(0.0), "0.0 KB/s");
}

TEST(UiStrings, TextsOfTheStringTable) {
    EXPECT_EQ(UiString(UiStringId::IDS_DOWNLOADING), "Downloading Arvendel.zip...");
    // The table holds the raw format, whose two numbers AmountText fills in.
    EXPECT_EQ(UiString(UiStringId::IDS_TRANSFER_AMOUNT), "%d KB von %d KB");
    // An id outside the table gives an empty text rather than an error.
    EXPECT_EQ(UiString(static_cast<UiStringId>(999)), "");
}

// The set of controls handed to SessionOver in place of a real dialog's. Members are built in the
// order they are declared, so the log must stay ahead of the three controls that refer to it.
struct LoggedControls {
    // The lifetime is ignored because there is no window; calls go into the log directly on the
    // worker's thread.
    explicit LoggedControls(const std::shared_ptr<WindowLifetime>&) {}
    ControlLog log;
    LoggedProgress progressBar{log};
    LoggedStatusBar statusBar{log};
    LoggedLine statusText{log};
    struct : window::FinishNotice {
        void SendUpdateFinished() override {}
    } finishNotice;
};

// The job carries a port for each control the dialog has and null for the
// others; the worker keeps the session, and so the ports, while it runs.
TEST(DialogSession, TheWorkerGetsThePortsOfTheControlsThatExistAndHoldsThemWhileItRuns) {
    // First all three controls, then each of them missing once.
    for (const DialogSession::Present present :
         {DialogSession::Present{true, true, true}, DialogSession::Present{false, true, true},
          DialogSession::Present{true, false, true}, DialogSession::Present{true, true, false}}) {
        auto session = std::make_shared<SessionOver<LoggedControls>>();
        // Observes the session without keeping it alive.
        std::weak_ptr<DialogSession> watched = session;
        // Two signals hold the worker at a known point: it sets copied once it has used the ports,
        // then waits for release before it returns.
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        sequence::UpdateJob seen;
        std::promise<void> copied;
        std::shared_ptr<UpdateWorker> worker = DialogSession::StartWorker(
            session,
            [&, released](sequence::UpdateJob* job) {
                // The job is copied for the checks after the worker has ended. By then the session
                // is gone, so its port pointers may be compared with null but not followed.
                seen = *job;
                if (job->progressBar != nullptr)
                    job->progressBar->Advance(7);
                if (job->statusBar != nullptr)
                    job->statusBar->ShowPercent(5);
                if (job->statusText != nullptr)
                    job->statusText->Show(window::UpdateStep::Installing);
                copied.set_value();
                released.wait();
            },
            "/opt/arvendel/", present);
        // From here the worker only waits, so the test can read seen and the log without a race.
        copied.get_future().wait();
        // Copied now because the log is destroyed with the session.
        const std::vector<std::string> calls = session->controls().log.calls;
        // Drops the test's own reference while the worker is still held, so whatever keeps the
        // session alive after this is the worker.
        session.reset();
        EXPECT_FALSE(watched.expired());
        release.set_value();
        // JoinIfFinished does not wait; it returns false until the procedure has ended, so the
        // loop asks again.
        while (!worker->JoinIfFinished()) {
            std::this_thread::yield();
        }
        // The worker object goes before the check, so expiry shows that neither the thread nor the
        // object still holds the session.
        worker.reset();
        EXPECT_TRUE(watched.expired());

        EXPECT_EQ(seen.progressBar != nullptr, present.progressBar);
        EXPECT_EQ(seen.statusBar != nullptr, present.statusBar);
        EXPECT_EQ(seen.statusText != nullptr, present.statusText);
        EXPECT_EQ(seen.dialogWindow, nullptr);
        EXPECT_EQ(seen.programFolder, "/opt/arvendel/");
        std::vector<std::string> expected;
        if (present.progressBar)
            expected.push_back("pos 7");
        if (present.statusBar)
            expected.push_back("part 3 '5 %'");
        if (present.statusText)
            expected.push_back("line 'Installing Arvendel...'");
        // The order is the one in which the procedure used the ports, with nothing logged for a
        // missing control.
        EXPECT_EQ(calls, expected);
    }
}

}  // namespace
}  // namespace arvendel::app
