// Windows platform code: the window operations over the controls' handles.
#include "win32_window_ports.h"

#include <commctrl.h>

#include <string>

#include "update_messages.h"

namespace arvendel::app::win32 {
namespace {

// The window property that leads a subclassed control to its port. Classic
// subclassing (replacing the window procedure) works with every version of
// the common controls.
constexpr char kPortProperty[] = "ArvendelWindowPort";

template <typename Port>
Port* PortOf(HWND window) {
    return static_cast<Port*>(GetPropA(window, kPortProperty));
}

WNDPROC Subclass(HWND window, void* port, WNDPROC procedure) {
    SetPropA(window, kPortProperty, port);
    return reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure)));
}

void Unsubclass(HWND window, WNDPROC original) {
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original));
    RemovePropA(window, kPortProperty);
}

// A window thread that does not answer a sent message within this time is
// taken as gone, so that the worker never hangs on it.
constexpr UINT kSendTimeoutMs = 10000;

bool SendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window, message, wParam, lParam, SMTO_NORMAL | SMTO_ABORTIFHUNG,
                               kSendTimeoutMs, &result) != 0;
}

}  // namespace

Win32ProgressBar::Win32ProgressBar(std::shared_ptr<WindowLifetime> lifetime)
    : lifetime_(std::move(lifetime)) {}

Win32ProgressBar::~Win32ProgressBar() {
    const HWND control = control_.load();
    if (control != nullptr && IsWindow(control)) {
        Unsubclass(control, original_);
    }
}

void Win32ProgressBar::Attach(HWND control) {
    control_.store(control);
    if (control != nullptr) {
        original_ = Subclass(control, this, WindowProc);
    }
}

void Win32ProgressBar::SetPosition(std::uint32_t position) {
    const HWND control = control_.load();
    if (control == nullptr || lifetime_->Closing()) {
        return;
    }
    if (pending_.SetPosition(position) &&
        !PostMessageA(control, PBM_SETPOS, static_cast<WPARAM>(position), 0)) {
        pending_.CancelPosition();
    }
}

void Win32ProgressBar::SetRange(std::uint32_t high) {
    const HWND control = control_.load();
    if (control == nullptr || lifetime_->Closing()) {
        return;
    }
    if (pending_.SetRange({0, high}) && !PostMessageA(control, PBM_SETRANGE32, 0, high)) {
        pending_.CancelRange();
    }
}

void Win32ProgressBar::Show() {
    const HWND control = control_.load();
    if (control != nullptr && !lifetime_->Closing()) {
        ShowWindow(control, SW_SHOW);
    }
}

void Win32ProgressBar::Hide() {
    const HWND control = control_.load();
    if (control != nullptr && !lifetime_->Closing()) {
        ShowWindow(control, SW_HIDE);
    }
}

LRESULT CALLBACK Win32ProgressBar::WindowProc(HWND window, UINT message, WPARAM wParam,
                                              LPARAM lParam) {
    auto* self = PortOf<Win32ProgressBar>(window);
    const WNDPROC original = self->original_;
    switch (message) {
        case PBM_SETPOS:
            if (auto latest = self->pending_.TakePosition()) {
                // A range message may still wait behind this one, from a
                // total set before the latest position: it holds first, so
                // the position is never shown against the range before it.
                if (auto range = self->pending_.TakeRange()) {
                    CallWindowProcA(original, window, PBM_SETRANGE32, range->low, range->high);
                }
                return CallWindowProcA(original, window, PBM_SETPOS, *latest, 0);
            }
            break;
        case PBM_SETRANGE32:
            if (auto range = self->pending_.TakeRange()) {
                const LRESULT result =
                    CallWindowProcA(original, window, PBM_SETRANGE32, range->low, range->high);
                // A coalesced position may have been applied, and clipped, while
                // the old range still held.
                if (auto position = self->pending_.LatestPosition()) {
                    CallWindowProcA(original, window, PBM_SETPOS, *position, 0);
                }
                return result;
            }
            // Already applied ahead of a position; its own values may be
            // older than the latest range.
            return 0;
        case WM_NCDESTROY:
            Unsubclass(window, original);
            self->control_.store(nullptr);
            break;
        default:
            break;
    }
    return CallWindowProcA(original, window, message, wParam, lParam);
}

Win32StatusBar::Win32StatusBar(std::shared_ptr<WindowLifetime> lifetime)
    : lifetime_(std::move(lifetime)) {}

Win32StatusBar::~Win32StatusBar() {
    const HWND control = control_.load();
    if (control != nullptr && IsWindow(control)) {
        Unsubclass(control, original_);
    }
}

void Win32StatusBar::Attach(HWND control) {
    control_.store(control);
    if (control != nullptr) {
        original_ = Subclass(control, this, WindowProc);
    }
}

void Win32StatusBar::SetPartText(int part, std::string_view text) {
    const HWND control = control_.load();
    if (control == nullptr || lifetime_->Closing()) {
        return;
    }
    // The message carries a constant empty text; the subclass replaces it
    // with the part's latest text, copied under the lock, when it arrives.
    static constexpr char kEmpty[] = "";
    if (pending_.SetPart(part, text) &&
        !PostMessageA(control, SB_SETTEXTA, static_cast<WPARAM>(part),
                      reinterpret_cast<LPARAM>(kEmpty))) {
        pending_.CancelPart(part);
    }
}

void Win32StatusBar::ShowLine(std::string_view text) {
    const HWND control = control_.load();
    if (control == nullptr || lifetime_->Closing()) {
        return;
    }
    // One part across the bar, then its text; posted in this order, they
    // arrive in it. The edges live as long as the program.
    static constexpr int kWholeBar[] = {-1};
    PostMessageA(control, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(kWholeBar));
    SetPartText(0, text);
}

void Win32StatusBar::Show() {
    const HWND control = control_.load();
    if (control != nullptr && !lifetime_->Closing()) {
        ShowWindow(control, SW_SHOW);
    }
}

void Win32StatusBar::Hide() {
    const HWND control = control_.load();
    if (control != nullptr && !lifetime_->Closing()) {
        ShowWindow(control, SW_HIDE);
    }
}

LRESULT CALLBACK Win32StatusBar::WindowProc(HWND window, UINT message, WPARAM wParam,
                                            LPARAM lParam) {
    auto* self = PortOf<Win32StatusBar>(window);
    const WNDPROC original = self->original_;
    if (message == SB_SETTEXTA) {
        if (auto text = self->pending_.TakePart(static_cast<int>(wParam & 0xFF))) {
            return CallWindowProcA(original, window, message, wParam,
                                   reinterpret_cast<LPARAM>(text->c_str()));
        }
    } else if (message == WM_NCDESTROY) {
        Unsubclass(window, original);
        self->control_.store(nullptr);
    }
    return CallWindowProcA(original, window, message, wParam, lParam);
}

void Win32StatusText::SetText(std::string_view text) {
    if (control_ == nullptr || lifetime_->Closing()) {
        return;
    }
    const std::string copy(text);
    SendWithin(control_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

void Win32FinishNotice::SendUpdateFinished() {
    if (dialog_ == nullptr || lifetime_->Closing()) {
        return;
    }
    SendWithin(dialog_, kUpdateFinishedMessage, 0, 0);
}

void Win32MessageBoxes::Show(std::string_view text) {
    const std::string copy(text);
    MessageBoxA(nullptr, copy.c_str(), "Update", MB_OK | MB_SETFOREGROUND);
}

}  // namespace arvendel::app::win32
