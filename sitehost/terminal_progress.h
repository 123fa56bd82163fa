// The engine's progress bar and status bar drawn as one line on a terminal:
// the transfer's name, amount, percentage and rate, redrawn in place.
#pragma once

#include <array>
#include <ostream>
#include <string>

#include "window_ports.h"

namespace arvendel::sitehost {

class TerminalProgress : public window::ProgressBar, public window::StatusBar {
  public:
    explicit TerminalProgress(std::ostream& terminal) : terminal_(terminal) {}

    // ProgressBar: the status texts carry everything shown, so positions
    // and ranges draw nothing; hiding ends the line.
    void SetPosition(std::uint32_t) override {}
    void SetRange(std::uint16_t, std::uint16_t) override {}
    void SetRange32(std::uint32_t, std::uint32_t) override {}
    void Show() override {}
    void Hide() override;

    // StatusBar: parts 1 to 4.
    void SetPartText(int part, std::string_view text) override;

  private:
    void Draw();

    std::ostream& terminal_;
    std::array<std::string, 4> parts_;
    std::size_t drawnLength_ = 0;
    bool ended_ = false;
};

}  // namespace arvendel::sitehost
