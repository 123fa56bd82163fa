// wxWidgets platform code: the dialog's controls (dialog_controls.h),
// marshalled to the GUI thread through the window's lifetime link. Progress and
// status-bar updates are coalesced (see pending_display.h): at most one of
// each kind waits in the event queue, and it applies the latest value.
#pragma once

#include <memory>

#include "dialog_controls.h"
#include "pending_display.h"
#include "window_lifetime.h"
#include "window_ports.h"

class wxGauge;
class wxStatusBar;
class wxStaticText;

namespace arvendel::app::wxui {

class WxProgressBar : public ProgressControl {
  public:
    explicit WxProgressBar(std::shared_ptr<WindowLifetime> lifetime)
        : lifetime_(std::move(lifetime)) {}
    // On the GUI thread, before the worker starts.
    void Attach(wxGauge* gauge) { gauge_ = gauge; }

    void SetPosition(std::uint32_t position) override;
    void SetRange(std::uint32_t high) override;
    void Show() override;
    void Hide() override;

  private:
    // GUI thread only.
    void ApplyPosition(std::uint32_t position);
    void ApplyRange(PendingProgress::Range range);

    std::shared_ptr<WindowLifetime> lifetime_;
    wxGauge* gauge_ = nullptr;
    PendingProgress pending_;
    // The range the gauge shows, kept on the GUI thread: a gauge counts from
    // 0 in an int, so positions are shifted by `low_` and scaled by `scale_`.
    std::uint32_t low_ = 0;
    std::uint32_t high_ = 100;
    std::uint32_t scale_ = 1;
};

class WxStatusBar : public StatusBarControl {
  public:
    explicit WxStatusBar(std::shared_ptr<WindowLifetime> lifetime)
        : lifetime_(std::move(lifetime)) {}
    void Attach(wxStatusBar* bar) { bar_ = bar; }

    void SetPartText(int part, std::string_view text) override;
    void ShowLine(std::string_view text) override;
    void Show() override;
    void Hide() override;

  private:
    void ShowBar(bool show);

    std::shared_ptr<WindowLifetime> lifetime_;
    wxStatusBar* bar_ = nullptr;
    PendingStatusParts pending_;
};

class WxStatusText : public StatusLineControl {
  public:
    explicit WxStatusText(std::shared_ptr<WindowLifetime> lifetime)
        : lifetime_(std::move(lifetime)) {}
    void Attach(wxStaticText* text) { text_ = text; }
    void SetText(std::string_view text) override;

  private:
    std::shared_ptr<WindowLifetime> lifetime_;
    wxStaticText* text_ = nullptr;
};

// Runs the dialog's finish handler on the GUI thread and waits for it.
class WxFinishNotice : public window::FinishNotice {
  public:
    explicit WxFinishNotice(std::shared_ptr<WindowLifetime> lifetime)
        : lifetime_(std::move(lifetime)) {}
    void Attach(std::function<void()> handler) { handler_ = std::move(handler); }
    void SendUpdateFinished() override;

  private:
    std::shared_ptr<WindowLifetime> lifetime_;
    std::function<void()> handler_;
};

// Modal message boxes titled "Update". The toolkit shows windows only from the
// GUI thread, so a call from another thread is shown there while the caller
// waits; once the window has closed, such a call shows nothing.
class WxMessageBoxes : public PlatformMessageBox {
  public:
    void SetLifetime(std::shared_ptr<WindowLifetime> lifetime) { lifetime_ = std::move(lifetime); }
    void Show(std::string_view text) override;

  private:
    std::shared_ptr<WindowLifetime> lifetime_;
};

}  // namespace arvendel::app::wxui
