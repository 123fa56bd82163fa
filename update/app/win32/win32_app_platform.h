// Windows platform code: the updater's run on Windows: Windows Sockets, the
// common controls, the update dialog, and the host started with CreateProcess.
#pragma once

#include <windows.h>

#include "update_app.h"
#include "win32_window_ports.h"

namespace arvendel::app::win32 {

class Win32AppPlatform : public AppPlatform {
  public:
    Win32AppPlatform(HINSTANCE instance, UpdateWorker::Procedure procedure)
        : instance_(instance), procedure_(std::move(procedure)) {}
    Win32AppPlatform(const Win32AppPlatform&) = delete;
    Win32AppPlatform& operator=(const Win32AppPlatform&) = delete;
    ~Win32AppPlatform() override;

    bool StartNetwork() override;
    void ShowMessage(std::string_view text) override;
    DialogOutcome RunDialog() override;
    void StartHost(const std::string& programPath) override;

  private:
    HINSTANCE instance_;
    UpdateWorker::Procedure procedure_;
    Win32MessageBoxes messages_;
    bool socketsStarted_ = false;
};

// Starts `programPath` with its window shown, without arguments, and does not
// wait for it; false if it could not be started.
bool StartProgram(const std::string& programPath);

}  // namespace arvendel::app::win32
