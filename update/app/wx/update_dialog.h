// wxWidgets platform code: the update dialog, the program's only window. It
// shows the status line, the progress bar and a five-part status bar, and one
// second after it appeared hands its controls to the update worker.
#pragma once

#include <wx/dialog.h>
#include <wx/timer.h>

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "dialog_session.h"
#include "status_parts.h"
#include "update_worker.h"
#include "wx_window_ports.h"

class wxGauge;
class wxStaticText;
class wxStatusBar;
class wxKeyEvent;
class wxInitDialogEvent;

namespace arvendel::app::wxui {

// The dialog's controls, held by its session (dialog_session.h).
struct WxControls {
    explicit WxControls(const std::shared_ptr<WindowLifetime>& lifetime)
        : progressBar(lifetime),
          statusBar(lifetime),
          statusText(lifetime),
          finishNotice(lifetime) {}
    WxProgressBar progressBar;
    WxStatusBar statusBar;
    WxStatusText statusText;
    WxFinishNotice finishNotice;
};

class UpdateDialog : public wxDialog {
  public:
    struct Options {
        // False makes the status bar's creation fail; for tests.
        bool createStatusBar = true;
    };

    // `messages` shows the dialog's own message boxes.
    UpdateDialog(UpdateWorker::Procedure procedure, PlatformMessageBox& messages, Options options);
    UpdateDialog(UpdateWorker::Procedure procedure, PlatformMessageBox& messages)
        : UpdateDialog(std::move(procedure), messages, Options{}) {}
    ~UpdateDialog() override;

    // Shows the dialog and runs its modal loop until it ends.
    int RunModal();

    const std::string& programFolder() const { return programFolder_; }
    std::shared_ptr<UpdateWorker> worker() const { return worker_; }
    const std::array<int, kStatusPartCount>& statusParts() const { return statusParts_; }
    std::shared_ptr<WindowLifetime> lifetime() const { return session_->lifetime(); }
    // The dialog's finish notice. The job does not carry it; tests send it to
    // see the dialog end.
    window::FinishNotice& finishNotice() { return session_->finishNotice(); }
    wxGauge* progressControl() const { return progress_; }
    wxStaticText* statusTextControl() const { return statusText_; }
    wxStatusBar* statusBarControl() const { return statusBarCtrl_; }

  private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnUpdateFinished();
    void CreateStatusBar();
    // The width a status part needs to show `text` whole.
    int PartWidthFor(const wxString& text) const;
    // Widens `part` when its new text does not fit, and the window with it.
    void FitStatusPart(int part);
    void LayOutStatusBar();

    UpdateWorker::Procedure procedure_;
    PlatformMessageBox& messages_;
    Options options_;

    std::string programFolder_;
    wxStaticText* statusText_ = nullptr;
    wxGauge* progress_ = nullptr;
    wxStatusBar* statusBarCtrl_ = nullptr;
    std::array<int, kStatusPartCount> statusParts_{};
    // Each part's width; the last one is at least this wide and takes what
    // the window has left.
    std::array<int, kStatusPartCount> partWidths_{};
    wxTimer timer_;
    std::shared_ptr<SessionOver<WxControls>> session_ = std::make_shared<SessionOver<WxControls>>();
    std::shared_ptr<UpdateWorker> worker_;
};

// The full path of the running program's file (/proc/self/exe).
std::string RunningProgramPath();

}  // namespace arvendel::app::wxui
