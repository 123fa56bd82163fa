// Windows platform code: the update dialog.
#include "update_dialog.h"

#include <commctrl.h>

#include <vector>

#include "program_folder.h"
#include "transfer_texts.h"
#include "resource.h"
#include "ui_strings.h"
#include "update_messages.h"
#include "wide_path.h"

namespace arvendel::app::win32 {
namespace {

constexpr UINT_PTR kStartTimer = 1;
constexpr UINT kStartDelayMs = 1000;

}  // namespace

std::string RunningProgramPath() {
    // MAX_PATH holds every ordinary path; a longer one is read again with room
    // for it rather than cut, since a cut path would name another folder. In
    // UTF-8, as every path of the program.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) {
            return {};
        }
        if (length < buffer.size()) {
            return sequence::Utf8Path(std::wstring_view(buffer.data(), length));
        }
        if (buffer.size() >= 32768) {
            return {};
        }
        buffer.resize(buffer.size() * 4);
    }
}

UpdateDialog::UpdateDialog(HINSTANCE instance, UpdateWorker::Procedure procedure,
                           PlatformMessageBox& messages, Options options)
    : instance_(instance),
      procedure_(std::move(procedure)),
      messages_(messages),
      options_(options),
      icon_(LoadIconA(instance, MAKEINTRESOURCEA(IDI_UPDATE))) {}

UpdateDialog::~UpdateDialog() {
    // The worker, if it still runs, keeps the session; the window is gone.
    session_->lifetime()->Close();
}

INT_PTR UpdateDialog::DoModal() {
    const INT_PTR result = DialogBoxParamA(instance_, MAKEINTRESOURCEA(IDD_UPDATE), nullptr,
                                           DialogProc, reinterpret_cast<LPARAM>(this));
    const DWORD error = GetLastError();  // of a failed start: the caller says why
    session_->lifetime()->Close();
    SetLastError(error);
    return result;
}

INT_PTR CALLBACK UpdateDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    UpdateDialog* self = nullptr;
    if (message == WM_INITDIALOG) {
        self = reinterpret_cast<UpdateDialog*>(lParam);
        SetWindowLongPtrA(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self));
        self->window_ = window;
    } else {
        self = reinterpret_cast<UpdateDialog*>(GetWindowLongPtrA(window, DWLP_USER));
    }
    return self != nullptr ? self->HandleMessage(message, wParam, lParam) : FALSE;
}

INT_PTR UpdateDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
        case WM_INITDIALOG:
            return OnInitDialog();
        case WM_PAINT:
            return OnPaint() ? TRUE : FALSE;
        case WM_QUERYDRAGICON:
            return reinterpret_cast<INT_PTR>(icon_);
        case WM_TIMER:
            OnTimer();
            return TRUE;
        case kUpdateFinishedMessage:
            OnUpdateFinished();
            return TRUE;
        case WM_COMMAND:
            // Enter, Escape and the close box end the dialog at any time.
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                EndDialog(window_, LOWORD(wParam));
                return TRUE;
            }
            return FALSE;
        case WM_DESTROY:
            KillTimer(window_, kStartTimer);
            session_->lifetime()->Close();
            return FALSE;
        default:
            return FALSE;
    }
}

BOOL UpdateDialog::OnInitDialog() {
    CenterOnScreen();
    SendMessageA(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon_));
    SendMessageA(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon_));

    CreateStatusBar();
    session_->controls().finishNotice.Attach(window_);

    programFolder_ = ProgramFolderOf(RunningProgramPath(), '\\');
    SetTimer(window_, kStartTimer, kStartDelayMs, nullptr);
    return TRUE;
}

void UpdateDialog::CenterOnScreen() {
    RECT windowRect{};
    GetWindowRect(window_, &windowRect);
    RECT workArea{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
    const int width = windowRect.right - windowRect.left;
    const int height = windowRect.bottom - windowRect.top;
    const int x = workArea.left + (workArea.right - workArea.left - width) / 2;
    const int y = workArea.top + (workArea.bottom - workArea.top - height) / 2;
    SetWindowPos(window_, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void UpdateDialog::CreateStatusBar() {
    // The bar places itself along the bottom of the client area; the
    // rectangle only has to be a sensible one.
    RECT rect{};
    GetWindowRect(window_, &rect);
    rect.top = rect.bottom - kStatusBarHeight;
    statusBarCtrl_ = CreateWindowExA(
        0, options_.statusBarClass, "", WS_CHILD | WS_VISIBLE, rect.left, rect.top,
        rect.right - rect.left, rect.bottom - rect.top, window_,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_STATUS_BAR)), instance_, nullptr);
    if (statusBarCtrl_ == nullptr) {
        messages_.Show(kStatusBarNotCreated);
        return;
    }
    SendMessageA(statusBarCtrl_, SB_SETMINHEIGHT, kStatusBarHeight, 0);
    // Lets the new minimum height take effect now.
    SendMessageA(statusBarCtrl_, WM_SIZE, 0, 0);
    // The figures' parts fitted to their longest texts in the bar's own font,
    // within the window's width; the transfer's name takes the rest.
    RECT bar{};
    GetClientRect(statusBarCtrl_, &bar);
    statusParts_ = FittedStatusParts(bar.right - bar.left, StatusPartTextWidths(statusBarCtrl_));
    SendMessageA(statusBarCtrl_, SB_SETPARTS, kStatusPartCount,
                 reinterpret_cast<LPARAM>(statusParts_.data()));
}

std::array<int, kStatusPartCount> StatusPartTextWidths(HWND statusBar) {
    std::array<int, kStatusPartCount> widths{};
    const HDC dc = GetDC(statusBar);
    if (dc == nullptr) {
        return widths;
    }
    const auto font = reinterpret_cast<HFONT>(SendMessageA(statusBar, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = font != nullptr ? SelectObject(dc, font) : nullptr;
    // Borders: horizontal, vertical, between parts. The bar draws a text
    // inset by the border and an edge on each side of it.
    int borders[3] = {};
    SendMessageA(statusBar, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    const int margin = 2 * borders[0] + borders[2] + 4 * GetSystemMetrics(SM_CXEDGE) + 6;
    const auto texts = LongestTransferTexts();
    for (int part = 0; part < kStatusPartCount; ++part) {
        SIZE extent{};
        if (!texts[part].empty() &&
            GetTextExtentPoint32A(dc, texts[part].data(), static_cast<int>(texts[part].size()),
                                  &extent)) {
            widths[part] = extent.cx + margin;
        }
    }
    if (previous != nullptr) {
        SelectObject(dc, previous);
    }
    ReleaseDC(statusBar, dc);
    return widths;
}

bool UpdateDialog::OnPaint() {
    if (!IsIconic(window_)) {
        return false;
    }
    PAINTSTRUCT paint{};
    HDC dc = BeginPaint(window_, &paint);
    SendMessageA(window_, WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    RECT client{};
    GetClientRect(window_, &client);
    const int x = (client.right - client.left - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - client.top - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(dc, x, y, icon_);
    EndPaint(window_, &paint);
    return true;
}

void UpdateDialog::OnTimer() {
    // The first tick starts the update; there is no second.
    KillTimer(window_, kStartTimer);
    if (worker_) {
        return;
    }
    Win32Controls& controls = session_->controls();
    const HWND progress = GetDlgItem(window_, IDC_PROGRESS);
    const HWND statusText = GetDlgItem(window_, IDC_STATUS_TEXT);
    controls.progressBar.Attach(progress);
    controls.statusBar.Attach(statusBarCtrl_);
    controls.statusText.Attach(statusText);
    worker_ = DialogSession::StartWorker(
        session_, procedure_, programFolder_,
        {progress != nullptr, statusBarCtrl_ != nullptr, statusText != nullptr});
}

void UpdateDialog::OnUpdateFinished() {
    EndDialog(window_, IDOK);
}

}  // namespace arvendel::app::win32
