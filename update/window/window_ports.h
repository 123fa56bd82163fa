// The operations that the update worker and the transfer engine may use on the
// update window, in their own words: a progress that is shown at zero, given
// its total, advanced and hidden; the figures of a transfer and the step of
// the update by meaning; the finish notice; message boxes. How these map onto
// the dialog's controls and which texts they show is the dialog's business
// (update/app).
//
// The worker runs on a thread of its own; every implementation must be safe
// to call from it while the window thread runs the dialog. Tests use the
// window recorder (update/testsupport/window), which keeps every operation in
// order.
#pragma once

#include <cstdint>
#include <string_view>

#include "failure_reason.h"

namespace arvendel::window {

// The progress of the step that runs: the bytes of a download, the entries of
// an installation. None of these waits for the window thread.
class Progress {
  public:
    virtual ~Progress() = default;
    // Empties the progress and makes it visible.
    virtual void ShowAtZero() = 0;
    // The amount at which the progress is full; 0 when it is not known.
    virtual void SetTotal(std::uint32_t total) = 0;
    // How much is done so far; may pass the total.
    virtual void Advance(std::uint32_t done) = 0;
    virtual void Hide() = 0;
};

// The figures of the transfer that runs. None of these waits for the window
// thread; a text is copied before the call returns.
class TransferStatus {
  public:
    virtual ~TransferStatus() = default;
    // What is being fetched: the target file, or the page's name.
    virtual void ShowName(std::string_view name) = 0;
    // Bytes received so far and the total (0 when not known).
    virtual void ShowAmount(std::uint32_t received, std::uint32_t total) = 0;
    // Share of the total received, in whole percent; may pass 100.
    virtual void ShowPercent(std::uint64_t percent) = 0;
    virtual void ShowRate(double kilobytesPerSecond) = 0;
    // Empties the name and the three figures.
    virtual void Clear() = 0;
    // Takes the figures out of sight after a successful update.
    virtual void Hide() = 0;
    // After a failed update: one line saying why, across the whole bar in
    // place of the figures. A transfer's display outside the update window
    // (sitehost) has no use for it.
    virtual void ShowFailure(const FailureReason& /*reason*/) {}
};

// The steps and outcomes of an update that the status line names.
enum class UpdateStep {
    Downloading,
    Installing,
    InstallFailed,
    InstallDone,
    // Going back to the previous version (Update --restore-previous).
    Restoring,
    RestoreFailed,
    RestoreDone,
    NoPreviousVersion,
};

// The line that says which step runs and how the update ended. Showing is
// synchronous: the call returns once the window shows the text, or at once
// when the window is gone or closing; it never hangs.
class StatusText {
  public:
    virtual ~StatusText() = default;
    virtual void Show(UpdateStep step) = 0;
};

// The dialog's end-of-update notice: the call returns once the dialog has
// handled it (or at once when the dialog is gone).
class FinishNotice {
  public:
    virtual ~FinishNotice() = default;
    virtual void SendUpdateFinished() = 0;
};

// Modal message boxes with an OK button, shown from the caller's thread; each
// call returns when the user has dismissed the box.
class MessageBoxes {
  public:
    virtual ~MessageBoxes() = default;
    // A failure of the network, in the platform's own words.
    virtual void ShowNetworkFailure(std::string_view systemText) = 0;
    // The memory a transfer needed could not be had.
    virtual void ShowOutOfMemory() = 0;
};

}  // namespace arvendel::window
