// Windows platform code: the dialog's controls (dialog_controls.h) over their
// window handles. Progress and status-bar texts are posted and
// coalesced (see pending_display.h): each control is subclassed so that the
// one message that waits applies the latest value when the window thread
// handles it.
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>

#include "dialog_controls.h"
#include "pending_display.h"
#include "window_lifetime.h"
#include "window_ports.h"

namespace arvendel::app::win32 {

class Win32ProgressBar : public ProgressControl {
  public:
    explicit Win32ProgressBar(std::shared_ptr<WindowLifetime> lifetime);
    ~Win32ProgressBar() override;
    // On the window thread, before the worker starts.
    void Attach(HWND control);

    void SetPosition(std::uint32_t position) override;
    void SetRange(std::uint32_t high) override;
    void Show() override;
    void Hide() override;

  private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);

    std::shared_ptr<WindowLifetime> lifetime_;
    // Cleared by the window thread when the control is destroyed.
    std::atomic<HWND> control_{nullptr};
    // The control's own window procedure (GUI thread only).
    WNDPROC original_ = nullptr;
    PendingProgress pending_;
};

class Win32StatusBar : public StatusBarControl {
  public:
    explicit Win32StatusBar(std::shared_ptr<WindowLifetime> lifetime);
    ~Win32StatusBar() override;
    void Attach(HWND control);

    void SetPartText(int part, std::string_view text) override;
    void ShowLine(std::string_view text) override;
    void Show() override;
    void Hide() override;

  private:
    static LRESULT CALLBACK WindowProc(HWND, UINT, WPARAM, LPARAM);

    std::shared_ptr<WindowLifetime> lifetime_;
    std::atomic<HWND> control_{nullptr};
    // The control's own window procedure (GUI thread only).
    WNDPROC original_ = nullptr;
    PendingStatusParts pending_;
};

// WM_SETTEXT, sent; gives up on a window thread that does not answer.
class Win32StatusText : public StatusLineControl {
  public:
    explicit Win32StatusText(std::shared_ptr<WindowLifetime> lifetime)
        : lifetime_(std::move(lifetime)) {}
    void Attach(HWND control) { control_ = control; }
    void SetText(std::string_view text) override;

  private:
    std::shared_ptr<WindowLifetime> lifetime_;
    HWND control_ = nullptr;
};

// Sends WM_UPDATE_FINISHED to the dialog and waits until it is handled.
class Win32FinishNotice : public window::FinishNotice {
  public:
    explicit Win32FinishNotice(std::shared_ptr<WindowLifetime> lifetime)
        : lifetime_(std::move(lifetime)) {}
    void Attach(HWND dialog) { dialog_ = dialog; }
    void SendUpdateFinished() override;

  private:
    std::shared_ptr<WindowLifetime> lifetime_;
    HWND dialog_ = nullptr;
};

// MessageBoxA with an OK button and the program's name as title.
class Win32MessageBoxes : public PlatformMessageBox {
  public:
    void Show(std::string_view text) override;
};

}  // namespace arvendel::app::win32
