// wxWidgets platform code: the dialog driver over the wxWidgets update dialog,
// with the toolkit started once for the test program.
#include <wx/app.h>
#include <wx/gauge.h>
#include <wx/init.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <gtest/gtest.h>

#include "dialog_driver.h"
#include "program_folder.h"
#include "update_dialog.h"

namespace arvendel::app::tests {
namespace {

// Lets the shared dialog tests drive the real wxWidgets dialog. An environment starts the toolkit
// before the first test and shuts it down after the last. Run creates the dialog and blocks in its
// modal loop, so calls made while it is open come from another thread or from inside that loop.
// Control values are therefore read through OnGuiThread, and key presses are posted to the GUI
// thread. The driver works on the dialog that Run created, so Run has to come first.
class WxEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        static char name[] = "update_dialog_tests";
        // The list ends with a null that count leaves out. The count is a variable because
        // wxEntryStart takes it by reference.
        static char* arguments[] = {name, nullptr};
        int count = 1;
        // A plain application object: the dialogs under test bring their own handlers.
        wxApp::SetInstance(new wxApp());
        ASSERT_TRUE(wxEntryStart(count, arguments)) << "no display for the toolkit";
        // Runs only the application's start-up; no main loop follows, as each modal dialog runs
        // its own.
        ASSERT_TRUE(wxTheApp->CallOnInit());
    }
    void TearDown() override { wxEntryCleanup(); }
};

// The variable exists only so that its initializer registers the environment before main runs.
// GoogleTest takes ownership of the object and deletes it.
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new WxEnvironment);

class WxDialogDriver : public DialogDriver {
  public:
    explicit WxDialogDriver(PlatformMessageBox& messages) : messages_(messages) {}

    void Run(UpdateWorker::Procedure procedure, bool statusBarFails) override {
        wxui::UpdateDialog::Options options;
        options.createStatusBar = !statusBarFails;
        // Kept in a member so that the dialog object still exists after Run returns and can be
        // asked for its state.
        dialog_ = std::make_unique<wxui::UpdateDialog>(std::move(procedure), messages_, options);
        dialog_->RunModal();
    }

    // Runs `read` on the GUI thread after every display update posted before.
    template <typename T, typename Read>
    T OnGuiThread(Read read) {
        T value{};
        // The lambda writes to a local variable through a reference, so this relies on Call
        // returning only after the lambda has run.
        dialog_->lifetime()->Call([&] { value = read(); });
        return value;
    }

    std::string StatusLine() override {
        return OnGuiThread<std::string>(
            [&] { return dialog_->statusTextControl()->GetLabelText().ToStdString(); });
    }
    std::uint32_t ProgressPosition() override {
        return OnGuiThread<std::uint32_t>(
            [&] { return static_cast<std::uint32_t>(dialog_->progressControl()->GetValue()); });
    }
    std::uint32_t ProgressHigh() override {
        return OnGuiThread<std::uint32_t>(
            [&] { return static_cast<std::uint32_t>(dialog_->progressControl()->GetRange()); });
    }
    bool ProgressVisible() override {
        return OnGuiThread<bool>([&] { return dialog_->progressControl()->IsShown(); });
    }
    std::string StatusPart(int part) override {
        return OnGuiThread<std::string>(
            [&] { return dialog_->statusBarControl()->GetStatusText(part).ToStdString(); });
    }
    bool StatusBarVisible() override {
        return OnGuiThread<bool>([&] { return dialog_->statusBarControl()->IsShown(); });
    }
    std::array<int, kStatusPartCount> StatusBarParts() override {
        return OnGuiThread<std::array<int, kStatusPartCount>>([&] {
            // The toolkit keeps widths; turn them back into right edges.
            std::array<int, kStatusPartCount> parts{};
            int right = 0;
            for (int i = 0; i < kStatusPartCount; ++i) {
                const int width = dialog_->statusBarControl()->GetStatusWidth(i);
                right += width;
                // Widths of 90, 60 and -1 become the edges 90, 150 and -1. In wxWidgets a negative
                // width marks a field that stretches, and -1 stands for an edge at the end of the
                // bar. The sum is meaningful only while no such field has come before.
                parts[i] = width < 0 ? -1 : right;
            }
            return parts;
        });
    }
    int StatusBarPartCount() override {
        return OnGuiThread<int>([&] { return dialog_->statusBarControl()->GetFieldsCount(); });
    }
    int WindowWidth() override {
        return OnGuiThread<int>([&] { return dialog_->GetSize().GetWidth(); });
    }
    void PressEscape() override { Press(WXK_ESCAPE); }
    void PressEnter() override { Press(WXK_RETURN); }
    void Press(int keyCode) {
        // Posted rather than called, so the press returns at once and does not wait for what the
        // key sets off, such as the dialog closing.
        dialog_->lifetime()->Post([this, keyCode] {
            // A dialog gets this event before the focused control sees the key. It is built by
            // hand, so no real keyboard input or focus is needed.
            wxKeyEvent key(wxEVT_CHAR_HOOK);
            key.m_keyCode = keyCode;
            key.SetEventObject(dialog_.get());
            dialog_->GetEventHandler()->ProcessEvent(key);
        });
    }
    window::FinishNotice& FinishNotice() override { return dialog_->finishNotice(); }
    std::string ProgramFolder() override { return dialog_->programFolder(); }
    std::shared_ptr<UpdateWorker> Worker() override { return dialog_->worker(); }

  private:
    PlatformMessageBox& messages_;
    std::unique_ptr<wxui::UpdateDialog> dialog_;
};

}  // namespace

std::unique_ptr<DialogDriver> MakeDialogDriver(PlatformMessageBox& messages) {
    return std::make_unique<WxDialogDriver>(messages);
}

std::string TestProgramFolder() {
    return ProgramFolderOf(wxui::RunningProgramPath(), '/');
}

}  // namespace arvendel::app::tests
