// The worker's window operations mapped onto the dialog's controls: which
// status-bar part shows which figure, and the texts the window shows for each
// step. The same on both builds.
#pragma once

#include "dialog_controls.h"
#include "ui_strings.h"
#include "window_ports.h"

namespace arvendel::app {

// The status-bar parts of a transfer's figures; part 0 never shows.
inline constexpr int kNamePart = 1;
inline constexpr int kAmountPart = 2;
inline constexpr int kPercentPart = 3;
inline constexpr int kRatePart = 4;

// The string that the status line shows for a step.
UiStringId StepString(window::UpdateStep step);

class ProgressOnControl : public window::Progress {
  public:
    explicit ProgressOnControl(ProgressControl& control) : control_(control) {}
    void ShowAtZero() override;
    void SetTotal(std::uint32_t total) override;
    void Advance(std::uint32_t done) override;
    void Hide() override;

  private:
    ProgressControl& control_;
};

class TransferStatusOnBar : public window::TransferStatus {
  public:
    explicit TransferStatusOnBar(StatusBarControl& bar) : bar_(bar) {}
    void ShowName(std::string_view name) override;
    void ShowAmount(std::uint32_t received, std::uint32_t total) override;
    void ShowPercent(std::uint64_t percent) override;
    void ShowRate(double kilobytesPerSecond) override;
    void Clear() override;
    void Hide() override;
    void ShowFailure(const window::FailureReason& reason) override;

  private:
    StatusBarControl& bar_;
};

class StatusTextOnLine : public window::StatusText {
  public:
    explicit StatusTextOnLine(StatusLineControl& line) : line_(line) {}
    void Show(window::UpdateStep step) override;

  private:
    StatusLineControl& line_;
};

class MessageBoxesOnPlatform : public window::MessageBoxes {
  public:
    explicit MessageBoxesOnPlatform(PlatformMessageBox& box) : box_(box) {}
    void ShowNetworkFailure(std::string_view systemText) override;
    void ShowOutOfMemory() override;

  private:
    PlatformMessageBox& box_;
};

}  // namespace arvendel::app
