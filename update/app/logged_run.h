// The production run of the worker with its log: the steps the window shows,
// each with its time, the engine's network failures and, after a failure, the
// same reason the status bar shows, all in Arvendel-Update.log in the
// temporary folder beside the run's own notes.
#pragma once

#include <functional>

#include "run_update.h"
#include "update_log.h"
#include "window_ports.h"

namespace arvendel::app {

// The job's status line and status bar, and the engine's message boxes, each
// passing every operation on and noting what it shows in `log`.
class LoggedStatusText : public window::StatusText {
  public:
    LoggedStatusText(window::StatusText* shown, sequence::UpdateLog& log)
        : shown_(shown), log_(log) {}
    void Show(window::UpdateStep step) override;

  private:
    window::StatusText* shown_;
    sequence::UpdateLog& log_;
};

class LoggedTransferStatus : public window::TransferStatus {
  public:
    LoggedTransferStatus(window::TransferStatus* shown, sequence::UpdateLog& log)
        : shown_(shown), log_(log) {}
    void ShowName(std::string_view name) override;
    void ShowAmount(std::uint32_t received, std::uint32_t total) override;
    void ShowPercent(std::uint64_t percent) override;
    void ShowRate(double kilobytesPerSecond) override;
    void Clear() override;
    void Hide() override;
    void ShowFailure(const window::FailureReason& reason) override;

  private:
    window::TransferStatus* shown_;
    sequence::UpdateLog& log_;
};

class LoggedMessageBoxes : public window::MessageBoxes {
  public:
    LoggedMessageBoxes(window::MessageBoxes& shown, sequence::UpdateLog& log)
        : shown_(shown), log_(log) {}
    void ShowNetworkFailure(std::string_view systemText) override;
    void ShowOutOfMemory() override;

  private:
    window::MessageBoxes& shown_;
    sequence::UpdateLog& log_;
};

// RunUpdate with the build's settings (`adjust` may change them) and this
// run's log, rewritten in the temporary folder.
unsigned RunLoggedUpdate(sequence::UpdateJob* job, window::MessageBoxes& messages,
                         const std::function<void(sequence::UpdateEnvironment&)>& adjust);

}  // namespace arvendel::app
