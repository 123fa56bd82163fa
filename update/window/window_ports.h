// The operations that the update worker and the transfer engine may use on the
// update window. The worker runs on a thread of its own; every implementation
// must be safe to call from it while the window thread runs the dialog.
//
// On Windows the implementations wrap the controls' window handles and post or
// send the controls' messages; on Linux they marshal to the GUI thread. Tests
// use WindowRecorder, which keeps every operation in order.
#pragma once

#include <cstdint>
#include <string_view>

namespace arvendel::window {

// The progress bar control. Every operation but Show/Hide is posted: it never
// waits for the window thread.
class ProgressBar {
public:
    virtual ~ProgressBar() = default;
    // PBM_SETPOS: the position, wParam of the message.
    virtual void SetPosition(std::uint32_t position) = 0;
    // PBM_SETRANGE: a 16-bit range, as the installation posts it (the entry
    // count in the high word of lParam).
    virtual void SetRange(std::uint16_t low, std::uint16_t high) = 0;
    // PBM_SETRANGE32: a 32-bit range, as the transfer engine posts it.
    virtual void SetRange32(std::uint32_t low, std::uint32_t high) = 0;
    // ShowWindow(SW_SHOW) / ShowWindow(SW_HIDE), called directly.
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// The five-part status bar. SetPartText is posted. The implementation has
// finished reading `text` when the call returns (it copies what it shows
// later), so the caller may rewrite its buffer at once.
class StatusBar {
public:
    virtual ~StatusBar() = default;
    // SB_SETTEXT with the bare part index as wParam (no drawing flags).
    virtual void SetPartText(int part, std::string_view text) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

// The line of status text above the progress bar. Setting it is synchronous:
// the call returns once the window shows the text, or at once when the window
// is gone or closing; it never hangs.
class StatusText {
public:
    virtual ~StatusText() = default;
    virtual void Set(std::string_view text) = 0;
};

// The dialog's end-of-update notice: sends WM_UPDATE_FINISHED and waits until
// the dialog has handled it (or returns at once when the dialog is gone).
class FinishNotice {
public:
    virtual ~FinishNotice() = default;
    virtual void SendUpdateFinished() = 0;
};

// Modal message boxes with an OK button, shown from the caller's thread; the
// call returns when the user has dismissed the box.
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void ShowMessage(std::string_view text) = 0;
};

}  // namespace arvendel::window
