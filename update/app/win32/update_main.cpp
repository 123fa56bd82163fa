// Windows platform code: the entry of Update.exe.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <functional>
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
#include "win32_app_platform.h"
#include "window_mapping.h"

// Exit status: 0 when the update installed a package, 1 otherwise (a failure,
// a window closed before the end, a failed start); --version 0.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using namespace arvendel;
    app::win32::Win32MessageBoxes box;
    const app::LaunchOptions options =
        app::ParseLaunchOptions(std::vector<std::string>(__argv + 1, __argv + __argc));
    if (options.showVersion) {
        app::VersionFacts facts = app::BuiltVersionFacts(
            app::ProgramFolderOf(app::win32::RunningProgramPath(), '\\'));
#ifdef ARVENDEL_E2E_TEST_BUILD
        app::e2e::ApplyTestSettings(facts);
#endif
        box.Show(app::VersionReport(facts));
        return 0;
    }
    sequence::RecoverAtStart(app::ProgramFolderOf(app::win32::RunningProgramPath(), '\\'));
    // The engine's message boxes are shown from the worker's own thread.
    app::MessageBoxesOnPlatform messages(box);
    std::atomic<bool> installed{false};
    app::win32::Win32AppPlatform platform(instance, [&messages, &installed,
                                                     &options](sequence::UpdateJob* job) {
#ifdef ARVENDEL_E2E_TEST_BUILD
        app::e2e::LoggedStatusText logged(job->statusText);
        job->statusText = &logged;
        const auto adjust = [](sequence::UpdateEnvironment& environment) {
            app::e2e::ApplyTestSettings(environment);
        };
#else
        const std::function<void(sequence::UpdateEnvironment&)> adjust;
#endif
        installed = (options.restorePrevious ? sequence::RunRestorePrevious(job)
                                             : app::RunLoggedUpdate(job, messages, adjust)) == 1;
    });
    app::UpdateApp update(platform, [] { sequence::HoldCommits(); });
    update.InitInstance();
    if (update.WorkerStillRunning()) {
        // The window has closed while the worker runs: the worker ends with
        // the process, and nothing it may still use is destroyed under it.
        std::_Exit(1);
    }
    return installed ? 0 : 1;
}
