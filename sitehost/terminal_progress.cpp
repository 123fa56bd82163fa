/*
 * Draws a transfer's progress as one terminal line that is rewritten in place. Each Show function
 * fills its own slot through SetPart, which redraws the whole line, until Hide ends it for good.
 */
#include "terminal_progress.h"

#include "transfer_texts.h"

namespace arvendel::sitehost {

void TerminalProgress::ShowName(std::string_view name) {
    SetPart(0, std::string(name));
}

void TerminalProgress::ShowAmount(std::uint32_t received, std::uint32_t total) {
    SetPart(1, app::AmountText(received, total));
}

void TerminalProgress::ShowPercent(std::uint64_t percent) {
    SetPart(2, app::PercentText(percent));
}

void TerminalProgress::ShowRate(double kilobytesPerSecond) {
    SetPart(3, app::RateText(kilobytesPerSecond));
}

void TerminalProgress::SetPart(std::size_t index, std::string text) {
    if (ended_) {
        return;
    }
    parts_[index] = std::move(text);
    Draw();
}

// Moves off the line only if something was drawn. A second call adds no further line end, and
// later Show calls are ignored.
void TerminalProgress::Hide() {
    if (drawnLength_ != 0 && !ended_) {
        terminal_ << '\n';
        terminal_.flush();
    }
    ended_ = true;
}

void TerminalProgress::Draw() {
    std::string line;
    for (const std::string& part : parts_) {
        if (!part.empty()) {
            line += line.empty() ? "" : "  ";
            line += part;
        }
    }
    // Blanks over what is left of a longer line before; no escape sequence,
    // as not every console reads them.
    const std::size_t drawn = line.size();
    if (drawn < drawnLength_) {
        line.append(drawnLength_ - drawn, ' ');
    }
    terminal_ << '\r' << line;
    terminal_.flush();
    // The length without the blanks: 30 characters after 34 are padded by four, and 30 is kept.
    drawnLength_ = drawn;
}

}  // namespace arvendel::sitehost
