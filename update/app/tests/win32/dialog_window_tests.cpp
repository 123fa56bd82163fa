// Windows platform code: what only the Win32 dialog has: its icons (also as
// the drag icon and while minimised) and its place in the middle of the screen.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

#include "recorded_message_boxes.h"
#include "resource.h"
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

}  // namespace
}  // namespace arvendel::app::win32
