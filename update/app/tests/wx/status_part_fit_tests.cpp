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

#include "recorded_message_boxes.h"
#include "transfer_texts.h"
#include "update_dialog.h"

namespace arvendel::app::tests {
namespace {

struct PartsSeen {
    std::array<bool, kStatusPartCount> cut{};
    std::array<int, kStatusPartCount> width{};
    std::array<int, kStatusPartCount> textWidth{};
    int barWidth = 0;
    int windowWidth = 0;
};

// The figures a transfer shows, and the texts of parts 1 to 4 they make.
struct Figures {
    std::string name;
    std::uint32_t received = 0;
    std::uint32_t total = 0;
    std::uint64_t percent = 0;
    double rate = 0;

    std::array<std::string, kStatusPartCount> Texts() const {
        return {"", name, AmountText(received, total), PercentText(percent), RateText(rate)};
    }
};

// Runs the dialog with a worker that shows `figures` and reads back, after
// the bar has been drawn, which parts the bar had to cut.
PartsSeen ShowParts(const Figures& figures) {
    RecordedMessageBoxes messages;
    const std::array<std::string, kStatusPartCount> texts = figures.Texts();
    PartsSeen seen;
    wxui::UpdateDialog* dialogPointer = nullptr;
    wxui::UpdateDialog dialog(
        [&](sequence::UpdateJob* job) {
            job->statusBar->ShowName(figures.name);
            job->statusBar->ShowAmount(figures.received, figures.total);
            job->statusBar->ShowPercent(figures.percent);
            job->statusBar->ShowRate(figures.rate);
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
        messages);
    dialogPointer = &dialog;
    dialog.RunModal();
    return seen;
}

TEST(StatusPartFitTest, TheLongestTransferTextsShowWhole) {
    const std::uint32_t most = std::numeric_limits<std::uint32_t>::max();
    // The rate of all 32 bits received at once.
    const PartsSeen seen = ShowParts({"/tmp/Arvendel.zip", most, most, 100, most / 1024.0});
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
    const PartsSeen seen = ShowParts({deepFolder, 1024, 1024, 123456789, 1.0});
    for (int part = 1; part < kStatusPartCount; ++part) {
        EXPECT_FALSE(seen.cut[part]) << "part " << part;
        EXPECT_GT(seen.width[part], seen.textWidth[part]) << "part " << part;
    }
    EXPECT_EQ(seen.barWidth, seen.windowWidth);
}

}  // namespace
}  // namespace arvendel::app::tests
