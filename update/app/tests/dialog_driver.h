// Drives the real update dialog of this build inside a test: runs it modally
// on the test's thread, reads what its controls show from another thread
// (the worker's), and closes it as a key press would.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "dialog_controls.h"
#include "status_parts.h"
#include "update_worker.h"
#include "window_ports.h"

namespace arvendel::app::tests {

class DialogDriver {
  public:
    virtual ~DialogDriver() = default;

    // Runs the dialog with `procedure` as its worker until the dialog ends.
    // `statusBarFails` makes the status bar's creation fail.
    virtual void Run(UpdateWorker::Procedure procedure, bool statusBarFails) = 0;

    // While the dialog runs, from any other thread:
    virtual std::string StatusLine() = 0;
    virtual std::uint32_t ProgressPosition() = 0;
    // The upper end of the progress range.
    virtual std::uint32_t ProgressHigh() = 0;
    virtual bool ProgressVisible() = 0;
    virtual std::string StatusPart(int part) = 0;
    virtual bool StatusBarVisible() = 0;
    // The right edges of the status bar's parts as the control holds them.
    virtual std::array<int, kStatusPartCount> StatusBarParts() = 0;
    // How many parts the status bar has now.
    virtual int StatusBarPartCount() = 0;
    virtual int WindowWidth() = 0;
    // Escape or Enter, as the user would press it.
    virtual void PressEscape() = 0;
    virtual void PressEnter() = 0;
    // The dialog's own finish notice.
    virtual window::FinishNotice& FinishNotice() = 0;

    // After Run:
    virtual std::string ProgramFolder() = 0;
    virtual std::shared_ptr<UpdateWorker> Worker() = 0;
};

// The dialog of this build. `messages` receives the dialog's message boxes.
std::unique_ptr<DialogDriver> MakeDialogDriver(PlatformMessageBox& messages);

// The folder of the running test program, as the dialog should find it.
std::string TestProgramFolder();

}  // namespace arvendel::app::tests
