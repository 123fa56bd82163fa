// Windows platform code: the dialog driver over the Win32 update dialog.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "dialog_driver.h"
#include "program_folder.h"
#include "resource.h"
#include "update_dialog.h"

namespace arvendel::app::tests {
namespace {

// Drives the real dialog from outside its thread. Run blocks in the modal loop while the worker's
// procedure calls the other methods: reading a control sends a message and waits for the dialog's
// thread to answer, while key presses are posted and return at once.
class Win32DialogDriver : public DialogDriver {
  public:
    explicit Win32DialogDriver(PlatformMessageBox& messages) : messages_(messages) {
        // The progress bar and status bar classes have to be registered before a window of either
        // class can be created.
        INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_PROGRESS_CLASS | ICC_BAR_CLASSES};
        InitCommonControlsEx(&controls);
    }

    void Run(UpdateWorker::Procedure procedure, bool statusBarFails) override {
        win32::UpdateDialog::Options options;
        if (statusBarFails) {
            // No window class of this name is registered, so creating the bar fails inside Windows
            // and the dialog takes its real failure path.
            options.statusBarClass = "NoSuchStatusBarClass";
        }
        // Stored before the modal loop starts, because the worker reaches the dialog through this
        // member. It is kept after Run returns, so the program folder and the worker can still be
        // read then.
        dialog_ = std::make_unique<win32::UpdateDialog>(GetModuleHandleA(nullptr),
                                                        std::move(procedure), messages_, options);
        dialog_->DoModal();
    }

    std::string StatusLine() override {
        // Zero-filled, so a missing control gives an empty string. A text longer than 511
        // characters would be cut.
        char text[512] = {};
        GetWindowTextA(Item(IDC_STATUS_TEXT), text, sizeof(text));
        return text;
    }
    std::uint32_t ProgressPosition() override {
        return static_cast<std::uint32_t>(SendMessageA(Item(IDC_PROGRESS), PBM_GETPOS, 0, 0));
    }
    std::uint32_t ProgressHigh() override {
        // FALSE asks for the upper limit of the range; TRUE would return the lower one.
        return static_cast<std::uint32_t>(SendMessageA(Item(IDC_PROGRESS), PBM_GETRANGE, FALSE, 0));
    }
    bool ProgressVisible() override { return IsWindowVisible(Item(IDC_PROGRESS)) != FALSE; }
    std::string StatusPart(int part) override {
        const HWND bar = Item(IDC_STATUS_BAR);
        // SB_GETTEXT takes no size, and the worker may change the text
        // between the length and the text: room for far more than any text
        // the tests show.
        const auto length = LOWORD(SendMessageA(bar, SB_GETTEXTLENGTHA, part, 0));
        std::vector<char> text(std::max<std::size_t>(length + 1u, 4096), '\0');
        SendMessageA(bar, SB_GETTEXTA, part, reinterpret_cast<LPARAM>(text.data()));
        return text.data();
    }
    bool StatusBarVisible() override { return IsWindowVisible(Item(IDC_STATUS_BAR)) != FALSE; }
    std::array<int, kStatusPartCount> StatusBarParts() override {
        std::array<int, kStatusPartCount> parts{};
        SendMessageA(Item(IDC_STATUS_BAR), SB_GETPARTS, kStatusPartCount,
                     reinterpret_cast<LPARAM>(parts.data()));
        return parts;
    }
    int StatusBarPartCount() override {
        // With a count of zero and no array the message copies nothing and just returns the number
        // of parts.
        return static_cast<int>(SendMessageA(Item(IDC_STATUS_BAR), SB_GETPARTS, 0, 0));
    }
    int WindowWidth() override {
        RECT rect{};
        // Fails once the window is gone and leaves the rectangle at zero, so a width of 0 tells
        // the tests that the window has closed.
        GetWindowRect(dialog_->window(), &rect);
        return rect.right - rect.left;
    }
    void PressEscape() override {
        // The dialog manager turns Escape into IDCANCEL, as for a real key.
        PostMessageA(Item(IDC_PROGRESS), WM_KEYDOWN, VK_ESCAPE, 0);
    }
    void PressEnter() override { PostMessageA(Item(IDC_PROGRESS), WM_KEYDOWN, VK_RETURN, 0); }
    window::FinishNotice& FinishNotice() override { return dialog_->finishNotice(); }
    std::string ProgramFolder() override { return dialog_->programFolder(); }
    std::shared_ptr<UpdateWorker> Worker() override { return dialog_->worker(); }

  private:
    HWND Item(int id) { return GetDlgItem(dialog_->window(), id); }

    PlatformMessageBox& messages_;
    // Null until Run is called, so none of the other methods may be used before it.
    std::unique_ptr<win32::UpdateDialog> dialog_;
};

}  // namespace

std::unique_ptr<DialogDriver> MakeDialogDriver(PlatformMessageBox& messages) {
    return std::make_unique<Win32DialogDriver>(messages);
}

std::string TestProgramFolder() {
    // Derived from the path of the running test program, which is the folder a dialog inside this
    // process has to report.
    return ProgramFolderOf(win32::RunningProgramPath(), '\\');
}

}  // namespace arvendel::app::tests
