// Windows platform code: what only the Win32 dialog has: its icons (also as
// the drag icon and while minimised), its place in the middle of the screen,
// and status-bar parts that show the longest transfer texts whole.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <string>

#include "recorded_message_boxes.h"
#include "resource.h"
#include "transfer_texts.h"
#include "update_dialog.h"

namespace arvendel::app::win32 {
namespace {

TEST(Win32UpdateDialog, ShowsItsIconCentredAndAsDragIconAlsoWhenMinimised) {
    tests::RecordedMessageBoxes messages;
    UpdateDialog* self = nullptr;
    const HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_UPDATE));
    LRESULT big = 0, small = 0, drag = 0, dragMinimised = 0;
    BOOL minimised = FALSE;
    RECT rect{}, workArea{};
    UpdateDialog dialog(
        GetModuleHandleA(nullptr),
        [&](sequence::UpdateJob*) {
            const HWND window = self->window();
            big = SendMessageA(window, WM_GETICON, ICON_BIG, 0);
            small = SendMessageA(window, WM_GETICON, ICON_SMALL, 0);
            drag = SendMessageA(window, WM_QUERYDRAGICON, 0, 0);
            GetWindowRect(window, &rect);
            SystemParametersInfoA(SPI_GETWORKAREA, 0, &workArea, 0);
            // Minimised, the dialog paints its icon itself.
            ShowWindow(window, SW_MINIMIZE);
            minimised = IsIconic(window);
            RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
            dragMinimised = SendMessageA(window, WM_QUERYDRAGICON, 0, 0);
            PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
        },
        messages);
    self = &dialog;
    dialog.DoModal();
    EXPECT_EQ(reinterpret_cast<HICON>(big), icon);
    EXPECT_EQ(reinterpret_cast<HICON>(small), icon);
    EXPECT_EQ(reinterpret_cast<HICON>(drag), icon);
    EXPECT_TRUE(minimised);
    EXPECT_EQ(reinterpret_cast<HICON>(dragMinimised), icon);
    const int centreX = (rect.left + rect.right) / 2;
    const int centreY = (rect.top + rect.bottom) / 2;
    EXPECT_LE(std::abs(centreX - (workArea.left + workArea.right) / 2), 1);
    EXPECT_LE(std::abs(centreY - (workArea.top + workArea.bottom) / 2), 1);
    EXPECT_TRUE(messages.Texts().empty());
}

TEST(Win32UpdateDialog, StatusPartsShowTheLongestTransferTextsWholeWithinTheWindow) {
    tests::RecordedMessageBoxes messages;
    UpdateDialog* self = nullptr;
    constexpr std::uint32_t kMost = std::numeric_limits<std::uint32_t>::max();
    // The texts the engine shows at the largest amounts and rates.
    const std::string texts[kStatusPartCount] = {
        "", "", AmountText(kMost, kMost), PercentText(100),
        RateText(static_cast<double>(kMost) / 1024)};
    RECT part[kStatusPartCount] = {};
    SIZE extent[kStatusPartCount] = {};
    RECT bar{}, client{};
    UpdateDialog dialog(
        GetModuleHandleA(nullptr),
        [&](sequence::UpdateJob*) {
            const HWND statusBar = GetDlgItem(self->window(), IDC_STATUS_BAR);
            const HDC dc = GetDC(statusBar);
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(statusBar, WM_GETFONT, 0, 0)));
            for (int i = 1; i < kStatusPartCount; ++i) {
                SendMessageA(statusBar, SB_GETRECT, i, reinterpret_cast<LPARAM>(&part[i]));
                GetTextExtentPoint32A(dc, texts[i].data(), static_cast<int>(texts[i].size()),
                                      &extent[i]);
            }
            ReleaseDC(statusBar, dc);
            GetWindowRect(statusBar, &bar);
            GetClientRect(self->window(), &client);
            PostMessageA(self->window(), WM_COMMAND, IDCANCEL, 0);
        },
        messages);
    self = &dialog;
    dialog.DoModal();
    for (int i = 2; i < kStatusPartCount; ++i) {
        // Whole: wider than the text by more than the bar's insets on both
        // sides (its edge and a few pixels each).
        EXPECT_GT(part[i].right - part[i].left, extent[i].cx + 8)
            << "part " << i << " for \"" << texts[i] << "\"";
    }
    EXPECT_GT(extent[2].cx, 0);
    // Within the same window: the bar is as wide as the client area, and the
    // name keeps what is left.
    EXPECT_EQ(bar.right - bar.left, client.right - client.left);
    EXPECT_LE(part[kStatusPartCount - 1].right, bar.right - bar.left);
    EXPECT_GE(part[1].right, part[1].left);
    EXPECT_TRUE(messages.Texts().empty());
}

}  // namespace
}  // namespace arvendel::app::win32
