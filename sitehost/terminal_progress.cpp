#include "terminal_progress.h"

namespace arvendel::sitehost {

void TerminalProgress::SetPartText(int part, std::string_view text) {
    if (part < 1 || part > 4 || ended_) {
        return;
    }
    parts_[part - 1] = std::string(text);
    Draw();
}

void TerminalProgress::Hide() {
    if (drawnLength_ != 0 && !ended_) {
        terminal_ << '\n';
        terminal_.flush();
    }
    // The engine clears the parts after the end; the finished line stays.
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
    drawnLength_ = drawn;
}

}  // namespace arvendel::sitehost
