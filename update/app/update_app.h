// The program run of the updater: the network start-up check, the modal update
// dialog, and the start of the host program when the dialog has ended.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "update_worker.h"

namespace arvendel::app {

// What the dialog leaves behind when it has ended.
struct DialogOutcome {
    // The program folder, ending in its separator.
    std::string programFolder;
    // The worker, if the dialog started one.
    std::shared_ptr<UpdateWorker> worker;
};

// The platform's share of the run.
class AppPlatform {
  public:
    virtual ~AppPlatform() = default;
    // Starts the network layer (sockets on Windows, the HTTP library on Linux).
    virtual bool StartNetwork() = 0;
    // A modal message box with an OK button, titled with the program's name.
    virtual void ShowMessage(std::string_view text) = 0;
    // Runs the update dialog until it ends.
    virtual DialogOutcome RunDialog() = 0;
    // Starts `programPath` as a new process with its window shown, without
    // arguments, and does not wait for it. Failure is not reported.
    virtual void StartHost(const std::string& programPath) = 0;
};

class UpdateApp {
  public:
    // `beforeHost`, when given, runs once the dialog has ended and before the
    // host starts: it waits there for an installation's renames to end.
    explicit UpdateApp(AppPlatform& platform, std::function<void()> beforeHost = {})
        : platform_(platform), beforeHost_(std::move(beforeHost)) {}

    // The whole run. Always false: the program then ends without a message
    // loop of its own.
    bool InitInstance();

    // True when the dialog ended while the worker still ran. The caller then
    // ends the process at once: the worker ends with it, and nothing that it
    // may still use is destroyed under it.
    bool WorkerStillRunning() const { return workerStillRunning_; }

  private:
    AppPlatform& platform_;
    std::function<void()> beforeHost_;
    bool workerStillRunning_ = false;
};

}  // namespace arvendel::app
