// Windows platform code: the update dialog, the program's only window. It
// shows the status line, the progress bar and a five-part status bar, and one
// second after it appeared hands its controls to the update worker.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string>

#include "dialog_session.h"
#include "status_parts.h"
#include "update_worker.h"
#include "win32_window_ports.h"
#include "window_ports.h"

namespace arvendel::app::win32 {

// The dialog's controls, held by its session (dialog_session.h).
struct Win32Controls {
    explicit Win32Controls(const std::shared_ptr<WindowLifetime>& lifetime)
        : progressBar(lifetime),
          statusBar(lifetime),
          statusText(lifetime),
          finishNotice(lifetime) {}
    Win32ProgressBar progressBar;
    Win32StatusBar statusBar;
    Win32StatusText statusText;
    Win32FinishNotice finishNotice;
};

class UpdateDialog {
  public:
    struct Options {
        // The window class of the status bar; tests name one that does not
        // exist to see the dialog carry on without it.
        const char* statusBarClass = "msctls_statusbar32";
    };

    // `messages` shows the dialog's own message boxes.
    UpdateDialog(HINSTANCE instance, UpdateWorker::Procedure procedure,
                 PlatformMessageBox& messages, Options options);
    UpdateDialog(HINSTANCE instance, UpdateWorker::Procedure procedure,
                 PlatformMessageBox& messages)
        : UpdateDialog(instance, std::move(procedure), messages, Options{}) {}
    UpdateDialog(const UpdateDialog&) = delete;
    UpdateDialog& operator=(const UpdateDialog&) = delete;
    ~UpdateDialog();

    // Shows the dialog and runs its modal loop until it ends.
    INT_PTR DoModal();

    const std::string& programFolder() const { return programFolder_; }
    // The worker, once the first timer tick has started it.
    std::shared_ptr<UpdateWorker> worker() const { return worker_; }
    // The dialog's window while it runs (set before the worker starts).
    HWND window() const { return window_; }
    const std::array<int, kStatusPartCount>& statusParts() const { return statusParts_; }
    // The dialog's finish notice (WM_UPDATE_FINISHED). The job does not carry
    // it; tests send it to see the dialog end.
    window::FinishNotice& finishNotice() { return session_->finishNotice(); }

  private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    BOOL OnInitDialog();
    bool OnPaint();
    void OnTimer();
    void OnUpdateFinished();
    void CreateStatusBar();
    void CenterOnScreen();

    HINSTANCE instance_;
    UpdateWorker::Procedure procedure_;
    PlatformMessageBox& messages_;
    Options options_;
    HWND window_ = nullptr;

    std::string programFolder_;
    // Loaded from the resources; shared icons are not destroyed.
    HICON icon_ = nullptr;
    HWND statusBarCtrl_ = nullptr;
    std::array<int, kStatusPartCount> statusParts_{};
    std::shared_ptr<SessionOver<Win32Controls>> session_ =
        std::make_shared<SessionOver<Win32Controls>>();
    std::shared_ptr<UpdateWorker> worker_;
};

// The full path of the running program's file.
std::string RunningProgramPath();

// The widths, in pixels, that the longest transfer texts (LongestTransferTexts)
// need to show whole in `statusBar`'s parts, in its font; 0 for an empty one.
std::array<int, kStatusPartCount> StatusPartTextWidths(HWND statusBar);

}  // namespace arvendel::app::win32
