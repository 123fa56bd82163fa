// wxWidgets platform code: the entry of the updater on Linux.
#include <wx/app.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "download_url.h"
#include "folder_commit.h"
#include "launch_options.h"
#include "logged_run.h"
#include "program_folder.h"
#include "restore_previous.h"
#include "run_update.h"
#include "update_dialog.h"
#include "version_report.h"
#ifdef ARVENDEL_E2E_TEST_BUILD
#include "e2e_settings.h"
#endif
#include "wx_app_platform.h"

namespace {

// Set by the run: 0 once the update installed a package. A toolkit that does
// not start (no display) never runs it and leaves 1.
int exitStatus = 1;
// --restore-previous, read before the toolkit starts.
bool restorePrevious = false;

class UpdateWxApp : public wxApp {
  public:
    bool OnInit() override {
        using namespace arvendel;
        app::wxui::WxAppPlatform* platformPointer = nullptr;
        std::atomic<bool> installed{false};
        app::wxui::WxAppPlatform platform([&platformPointer,
                                           &installed](sequence::UpdateJob* job) {
#ifdef ARVENDEL_E2E_TEST_BUILD
            app::e2e::LoggedStatusText logged(job->statusText);
            job->statusText = &logged;
            const auto adjust = [](sequence::UpdateEnvironment& environment) {
                app::e2e::ApplyTestSettings(environment);
            };
#else
            const std::function<void(sequence::UpdateEnvironment&)> adjust;
#endif
            installed = (restorePrevious ? sequence::RunRestorePrevious(job)
                                         : app::RunLoggedUpdate(job, platformPointer->messages(),
                                                                adjust)) == 1;
        });
        platformPointer = &platform;
        app::UpdateApp update(platform, [] { sequence::HoldCommits(); });
        update.InitInstance();
        if (update.WorkerStillRunning()) {
            // The window has closed while the worker runs: the worker ends
            // with the process, and nothing it may still use is destroyed.
            std::_Exit(1);
        }
        exitStatus = installed ? 0 : 1;
        return false;
    }
};

}  // namespace

wxIMPLEMENT_APP_NO_MAIN(UpdateWxApp);

// Exit status: 0 when the update installed a package, 1 otherwise (a failure,
// a window closed before the end, a failed start); --version 0. The
// arguments are read before the toolkit starts, so --version needs no
// display.
int main(int argc, char** argv) {
    using namespace arvendel;
    const app::LaunchOptions options =
        app::ParseLaunchOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.showVersion) {
        app::VersionFacts facts =
            app::BuiltVersionFacts(app::ProgramFolderOf(app::wxui::RunningProgramPath(), '/'));
#ifdef ARVENDEL_E2E_TEST_BUILD
        app::e2e::ApplyTestSettings(facts);
#endif
        std::cout << app::VersionReport(facts) << std::flush;
        return std::cout ? 0 : 1;
    }
    sequence::RecoverAtStart(app::ProgramFolderOf(app::wxui::RunningProgramPath(), '/'));
    restorePrevious = options.restorePrevious;
    wxEntry(argc, argv);
    return exitStatus;
}
