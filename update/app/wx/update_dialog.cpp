// wxWidgets platform code: the update dialog.
#include "update_dialog.h"

#include <unistd.h>

#include <wx/gauge.h>
#include <wx/icon.h>
#include <wx/stattext.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "program_folder.h"
#include "transfer_texts.h"
#include "ui_strings.h"
#include "update_icon.xpm"

namespace arvendel::app::wxui {
namespace {

constexpr int kStartTimer = 1;
constexpr int kStartDelayMs = 1000;
constexpr int kStatusBarId = 105;
constexpr int kProgressId = 1000;
constexpr int kStatusTextId = 1001;

// The layout of the window in dialog units, which scale with the font.
wxRect DialogUnits(wxWindow* window, int x, int y, int width, int height) {
    return {window->ConvertDialogToPixels(wxPoint(x, y)),
            window->ConvertDialogToPixels(wxSize(width, height))};
}

// Room a part needs beside its text: the bar draws each text inset from the
// part's edges and ellipsizes what comes closer to them.
constexpr int kPartTextMargin = 12;

// A status bar that reports every text it is given, so that the dialog can
// widen a part whose text needs more room.
class FittingStatusBar : public wxStatusBar {
  public:
    explicit FittingStatusBar(std::function<void(int)> textChanged)
        : textChanged_(std::move(textChanged)) {}

  protected:
    void DoUpdateStatusText(int number) override {
        textChanged_(number);
        wxStatusBar::DoUpdateStatusText(number);
    }

  private:
    std::function<void(int)> textChanged_;
};

}  // namespace

std::string RunningProgramPath() {
    std::vector<char> buffer(4096);
    for (;;) {
        const ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (length < 0) {
            return {};
        }
        if (static_cast<std::size_t>(length) < buffer.size()) {
            return std::string(buffer.data(), static_cast<std::size_t>(length));
        }
        buffer.resize(buffer.size() * 2);
    }
}

UpdateDialog::UpdateDialog(UpdateWorker::Procedure procedure, PlatformMessageBox& messages,
                           Options options)
    : wxDialog(nullptr, wxID_ANY, "Arvendel Update", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX),
      procedure_(std::move(procedure)),
      messages_(messages),
      options_(options),
      timer_(this, kStartTimer) {
    SetIcon(wxIcon(update_icon_xpm));
    SetClientSize(ConvertDialogToPixels(wxSize(250, 50)));
    statusText_ = new wxStaticText(this, kStatusTextId, wxEmptyString, wxDefaultPosition,
                                   wxDefaultSize, wxST_NO_AUTORESIZE | wxALIGN_LEFT);
    statusText_->SetSize(DialogUnits(this, 7, 7, 236, 8));
    progress_ = new wxGauge(this, kProgressId, 100, wxDefaultPosition, wxDefaultSize,
                            wxGA_HORIZONTAL | wxGA_SMOOTH);
    progress_->SetSize(DialogUnits(this, 7, 19, 236, 11));

    auto lifetime = session_->lifetime();
    lifetime->SetPoster([this](WindowLifetime::Task task) { CallAfter(std::move(task)); });
    session_->controls().finishNotice.Attach([this] { OnUpdateFinished(); });

    Bind(wxEVT_INIT_DIALOG, &UpdateDialog::OnInitDialog, this);
    Bind(wxEVT_TIMER, &UpdateDialog::OnTimer, this, kStartTimer);
    Bind(wxEVT_CHAR_HOOK, &UpdateDialog::OnCharHook, this);
}

UpdateDialog::~UpdateDialog() {
    timer_.Stop();
    // The worker, if it still runs, keeps the session; the window is going.
    session_->lifetime()->Close();
}

int UpdateDialog::RunModal() {
    const int result = ShowModal();
    timer_.Stop();
    session_->lifetime()->Close();
    return result;
}

void UpdateDialog::OnInitDialog(wxInitDialogEvent& event) {
    event.Skip();
    CreateStatusBar();
    CentreOnScreen();
    programFolder_ = ProgramFolderOf(RunningProgramPath(), '/');
    timer_.Start(kStartDelayMs);
}

void UpdateDialog::CreateStatusBar() {
    auto* bar = new FittingStatusBar([this](int part) { FitStatusPart(part); });
    if (!options_.createStatusBar ||
        !bar->Create(this, kStatusBarId,
                     wxSTB_SHOW_TIPS | wxSTB_ELLIPSIZE_END | wxFULL_REPAINT_ON_RESIZE)) {
        delete bar;
        messages_.Show(kStatusBarNotCreated);
        return;
    }
    statusBarCtrl_ = bar;
    // The template's proportions, each part widened to its longest text in
    // the toolkit's font: the amount and the rate must be readable whole.
    const auto templateParts = StatusParts(GetSize().GetWidth());
    partWidths_ = StatusPartWidths(templateParts);
    partWidths_[kStatusPartCount - 1] =
        GetClientSize().GetWidth() - templateParts[kStatusPartCount - 2];
    const auto longest = LongestTransferTexts();
    for (int part = 1; part < kStatusPartCount; ++part) {
        partWidths_[part] = std::max(
            partWidths_[part],
            PartWidthFor(wxString::From8BitData(longest[part].data(), longest[part].size())));
    }
    statusBarCtrl_->SetFieldsCount(kStatusPartCount);
    LayOutStatusBar();
}

int UpdateDialog::PartWidthFor(const wxString& text) const {
    return statusBarCtrl_->GetTextExtent(text).GetWidth() + 2 * statusBarCtrl_->GetBorderX() +
           kPartTextMargin;
}

void UpdateDialog::FitStatusPart(int part) {
    // Texts set while the bar is being made are its own empty ones.
    if (statusBarCtrl_ == nullptr || part < 1 || part >= kStatusPartCount) {
        return;
    }
    const int needed = PartWidthFor(statusBarCtrl_->GetStatusText(part));
    if (needed > partWidths_[part]) {
        partWidths_[part] = needed;
        LayOutStatusBar();
    }
}

void UpdateDialog::LayOutStatusBar() {
    int needed = 0;
    for (const int width : partWidths_) {
        needed += width;
    }
    wxSize client = GetClientSize();
    if (client.GetWidth() < needed) {
        // The window grows to the right; the status line and the progress
        // bar keep their margins.
        SetClientSize(needed, client.GetHeight());
        client = GetClientSize();
        const int margin = ConvertDialogToPixels(wxPoint(7, 0)).x;
        statusText_->SetSize(client.GetWidth() - 2 * margin, -1);
        progress_->SetSize(client.GetWidth() - 2 * margin, -1);
    }
    // The last part runs to the right edge, as in the template.
    std::array<int, kStatusPartCount> widths = partWidths_;
    widths[kStatusPartCount - 1] = -1;
    statusBarCtrl_->SetStatusWidths(kStatusPartCount, widths.data());
    int right = 0;
    for (int part = 0; part < kStatusPartCount; ++part) {
        right += widths[part];
        statusParts_[part] = widths[part] < 0 ? -1 : right;
    }
    // Along the bottom of the client area, at least as high as its minimum.
    const int height = std::max(kStatusBarHeight, statusBarCtrl_->GetBestSize().GetHeight());
    statusBarCtrl_->SetSize(0, client.GetHeight() - height, client.GetWidth(), height);
}

void UpdateDialog::OnTimer(wxTimerEvent&) {
    // The first tick starts the update; there is no second.
    timer_.Stop();
    if (worker_) {
        return;
    }
    WxControls& controls = session_->controls();
    controls.progressBar.Attach(progress_);
    controls.statusBar.Attach(statusBarCtrl_);
    controls.statusText.Attach(statusText_);
    worker_ = DialogSession::StartWorker(
        session_, procedure_, programFolder_,
        {progress_ != nullptr, statusBarCtrl_ != nullptr, statusText_ != nullptr});
}

void UpdateDialog::OnCharHook(wxKeyEvent& event) {
    // Enter and Escape end the dialog at any time, like the close box.
    switch (event.GetKeyCode()) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            if (IsModal()) {
                EndModal(wxID_OK);
            }
            break;
        case WXK_ESCAPE:
            if (IsModal()) {
                EndModal(wxID_CANCEL);
            }
            break;
        default:
            event.Skip();
            break;
    }
}

void UpdateDialog::OnUpdateFinished() {
    if (IsModal()) {
        EndModal(wxID_OK);
    }
}

}  // namespace arvendel::app::wxui
