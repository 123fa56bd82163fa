// The settings of the end-to-end build of Update: the package address and key
// of a test run, and a log of the status texts, taken from the environment so
// that each run serves its own package on its own port with its own key. The
// production program has none of this; it keeps the build-time settings.
#pragma once

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>

#include "run_update.h"
#include "ui_strings.h"
#include "version_report.h"
#include "window_mapping.h"
#include "window_ports.h"

namespace arvendel::app::e2e {

inline void ApplyTestSettings(std::string& packageUrl, std::string& packageKey) {
    if (const char* url = std::getenv("ARVENDEL_TEST_PACKAGE_URL")) {
        packageUrl = url;
    }
    if (const char* key = std::getenv("ARVENDEL_TEST_PACKAGE_KEY")) {
        packageKey = key;
    }
}

inline void ApplyTestSettings(sequence::UpdateEnvironment& environment) {
    ApplyTestSettings(environment.packageUrl, environment.packageKey);
}

// What --version reports names the run's address and key too.
inline void ApplyTestSettings(VersionFacts& facts) {
    ApplyTestSettings(facts.packageUrl, facts.packageKey);
}

// Passes every status text on to the window and appends it, one per line, to
// the file named by ARVENDEL_TEST_STATUS_LOG, so that a test can read what the
// window showed.
class LoggedStatusText : public window::StatusText {
  public:
    explicit LoggedStatusText(window::StatusText* shown) : shown_(shown) {
        if (const char* path = std::getenv("ARVENDEL_TEST_STATUS_LOG")) {
            path_ = path;
        }
    }
    void Show(window::UpdateStep step) override {
        if (shown_ != nullptr) {
            shown_->Show(step);
        }
        if (!path_.empty()) {
            std::lock_guard lock(mutex_);
            std::ofstream(path_, std::ios::app | std::ios::binary)
                << UiString(StepString(step)) << '\n';
        }
    }

  private:
    window::StatusText* shown_;
    std::string path_;
    std::mutex mutex_;
};

}  // namespace arvendel::app::e2e
