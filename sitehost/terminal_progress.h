// The engine's progress and transfer figures drawn as one line on a terminal:
// the transfer's name, amount, percentage and rate, redrawn in place.
#pragma once

#include <array>
#include <ostream>
#include <string>

#include "window_ports.h"

namespace arvendel::sitehost {

class TerminalProgress : public window::Progress, public window::TransferStatus {
  public:
    explicit TerminalProgress(std::ostream& terminal) : terminal_(terminal) {}

    // Progress: the figures carry everything shown, so the position and the
    // total draw nothing; hiding ends the line.
    void ShowAtZero() override {}
    void SetTotal(std::uint32_t) override {}
    void Advance(std::uint32_t) override {}
    void Hide() override;

    // TransferStatus: the four figures, in the window's texts.
    void ShowName(std::string_view name) override;
    void ShowAmount(std::uint32_t received, std::uint32_t total) override;
    void ShowPercent(std::uint64_t percent) override;
    void ShowRate(double kilobytesPerSecond) override;
    // The engine clears the figures after the end; the finished line stays.
    void Clear() override {}

  private:
    void SetPart(std::size_t index, std::string text);
    void Draw();

    std::ostream& terminal_;
    std::array<std::string, 4> parts_;
    std::size_t drawnLength_ = 0;
    bool ended_ = false;
};

}  // namespace arvendel::sitehost
