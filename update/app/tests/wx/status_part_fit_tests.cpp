// wxWidgets platform code: the status bar of the wx dialog shows every part
// whole in the toolkit's own font, whatever the template's proportions would
// leave it.
#include <wx/statusbr.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>

#include "progress_texts.h"
#include "update_dialog.h"
#include "window_recorder.h"

namespace arvendel::app::tests {
namespace {

struct PartsSeen {
    std::array<bool, kStatusPartCount> cut{};
    std::array<int, kStatusPartCount> width{};
    std::array<int, kStatusPartCount> textWidth{};
    int barWidth = 0;
    int windowWidth = 0;
};

// Runs the dialog with a worker that shows `texts` in parts 1 to 4 and reads
// back, after the bar has been drawn, which parts the bar had to cut.
PartsSeen ShowParts(const std::array<std::string, kStatusPartCount>& texts) {
    window::WindowRecorder recorder;
    PartsSeen seen;
    wxui::UpdateDialog* dialogPointer = nullptr;
    wxui::UpdateDialog dialog(
        [&](sequence::UpdateJob* job) {
            for (int part = 1; part < kStatusPartCount; ++part) {
                job->statusBar->SetPartText(part, texts[part]);
            }
            dialogPointer->lifetime()->Call([&] {
                wxStatusBar* bar = dialogPointer->statusBarControl();
                bar->Refresh();
                bar->Update();
                for (int part = 1; part < kStatusPartCount; ++part) {
                    wxRect rect;
                    bar->GetFieldRect(part, rect);
                    seen.cut[part] = bar->GetField(part).IsEllipsized();
                    seen.width[part] = rect.GetWidth();
                    seen.textWidth[part] = bar->GetTextExtent(texts[part]).GetWidth();
                }
                seen.barWidth = bar->GetSize().GetWidth();
                seen.windowWidth = dialogPointer->GetClientSize().GetWidth();
                dialogPointer->EndModal(wxID_OK);
            });
        },
        recorder.messageBoxes());
    dialogPointer = &dialog;
    dialog.RunModal();
    return seen;
}

std::string Longest(std::string (*format)(std::uint32_t, std::uint32_t), std::uint32_t second) {
    return format(std::numeric_limits<std::uint32_t>::max(), second);
}

TEST(StatusPartFitTest, TheLongestTransferTextsShowWhole) {
    const std::uint32_t most = std::numeric_limits<std::uint32_t>::max();
    const PartsSeen seen =
        ShowParts({"", "/tmp/Arvendel.zip", Longest(transfer::AmountText, most),
                   Longest(transfer::PercentText, most), Longest(transfer::RateText, 0)});
    for (int part = 1; part < kStatusPartCount; ++part) {
        EXPECT_FALSE(seen.cut[part]) << "part " << part;
        EXPECT_GT(seen.width[part], seen.textWidth[part]) << "part " << part;
    }
    EXPECT_EQ(seen.barWidth, seen.windowWidth);
}

// A text longer than any the parts were laid out for (a deep temporary
// folder, a server that sends more than it announced) widens its part, and
// the window with it.
TEST(StatusPartFitTest, ALongerTextWidensItsPartAndTheWindow) {
    const std::string deepFolder = "/tmp/" + std::string(120, 'f') + "/Arvendel.zip";
    const PartsSeen seen = ShowParts({"", deepFolder, "1 KB von 1 KB", "123456789 %", "1.0 KB/s"});
    for (int part = 1; part < kStatusPartCount; ++part) {
        EXPECT_FALSE(seen.cut[part]) << "part " << part;
        EXPECT_GT(seen.width[part], seen.textWidth[part]) << "part " << part;
    }
    EXPECT_EQ(seen.barWidth, seen.windowWidth);
}

}  // namespace
}  // namespace arvendel::app::tests
