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

#include "status_parts.h"
#include "update_worker.h"
#include "wx_window_ports.h"

class wxGauge;
class wxStaticText;
class wxStatusBar;
class wxKeyEvent;
class wxInitDialogEvent;

namespace arvendel::app::wxui {

// What the worker may use: the job and the window operations it points at.
// Shared between the dialog and the worker, so that it outlives the window
// for as long as the worker runs.
struct DialogSession {
    std::shared_ptr<WindowLifetime> lifetime = WindowLifetime::Create();
    WxProgressBar progressBar{lifetime};
    WxStatusBar statusBar{lifetime};
    WxStatusText statusText{lifetime};
    WxFinishNotice finishNotice{lifetime};
    sequence::UpdateJob job;
};

class UpdateDialog : public wxDialog {
  public:
    struct Options {
        // False makes the status bar's creation fail; for tests.
        bool createStatusBar = true;
    };

    // `messages` shows the dialog's own message boxes.
    UpdateDialog(UpdateWorker::Procedure procedure, window::MessageBoxes& messages,
                 Options options);
    UpdateDialog(UpdateWorker::Procedure procedure, window::MessageBoxes& messages)
        : UpdateDialog(std::move(procedure), messages, Options{}) {}
    ~UpdateDialog() override;

    // Shows the dialog and runs its modal loop until it ends.
    int RunModal();

    const std::string& programFolder() const { return programFolder_; }
    std::shared_ptr<UpdateWorker> worker() const { return worker_; }
    const std::array<int, kStatusPartCount>& statusParts() const { return statusParts_; }
    std::shared_ptr<WindowLifetime> lifetime() const { return session_->lifetime; }
    // The dialog's finish notice. The job does not carry it; tests send it to
    // see the dialog end.
    window::FinishNotice& finishNotice() { return session_->finishNotice; }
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
    window::MessageBoxes& messages_;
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
    std::shared_ptr<DialogSession> session_ = std::make_shared<DialogSession>();
    std::shared_ptr<UpdateWorker> worker_;
};

// The full path of the running program's file (/proc/self/exe).
std::string RunningProgramPath();

}  // namespace arvendel::app::wxui
