// wxWidgets platform code: the updater's run on Linux: the HTTP library's
// start-up, the update dialog, and the host started with posix_spawn.
#pragma once

#include "update_app.h"
#include "window_mapping.h"
#include "wx_window_ports.h"

namespace arvendel::app::wxui {

class WxAppPlatform : public AppPlatform {
  public:
    explicit WxAppPlatform(UpdateWorker::Procedure procedure) : procedure_(std::move(procedure)) {}
    WxAppPlatform(const WxAppPlatform&) = delete;
    WxAppPlatform& operator=(const WxAppPlatform&) = delete;
    ~WxAppPlatform() override;

    bool StartNetwork() override;
    void ShowMessage(std::string_view text) override;
    DialogOutcome RunDialog() override;
    void StartHost(const std::string& programPath) override;

    // The transfer engine's message boxes.
    window::MessageBoxes& messages() { return engineMessages_; }

  private:
    UpdateWorker::Procedure procedure_;
    // The dialog's own message boxes and, through the mapping, the engine's.
    WxMessageBoxes messages_;
    MessageBoxesOnPlatform engineMessages_{messages_};
    bool networkStarted_ = false;
};

// Starts `programPath` without arguments and does not wait for it; false if
// it could not be started. The child is left to the system to reap.
bool StartProgram(const std::string& programPath);

}  // namespace arvendel::app::wxui
