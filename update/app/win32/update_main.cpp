// Windows platform code: the entry of Update.exe.
#include <windows.h>

#include <cstdlib>

#include "download_url.h"
#include "run_update.h"
#ifdef ARVENDEL_E2E_TEST_BUILD
#include "e2e_settings.h"
#endif
#include "win32_app_platform.h"
#include "window_mapping.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using namespace arvendel;
    // The engine's message boxes are shown from the worker's own thread.
    app::win32::Win32MessageBoxes box;
    app::MessageBoxesOnPlatform messages(box);
    app::win32::Win32AppPlatform platform(instance, [&messages](sequence::UpdateJob* job) {
        const transfer::TransferPorts ports = transfer::PlatformTransferPorts(messages);
        sequence::UpdateEnvironment environment = sequence::ProductionUpdateEnvironment(ports);
#ifdef ARVENDEL_E2E_TEST_BUILD
        app::e2e::ApplyTestSettings(environment);
        app::e2e::LoggedStatusText logged(job->statusText);
        job->statusText = &logged;
#endif
        sequence::RunUpdate(job, environment);
    });
    app::UpdateApp update(platform);
    update.InitInstance();
    if (update.WorkerStillRunning()) {
        // The window has closed while the worker runs: the worker ends with
        // the process, and nothing it may still use is destroyed under it.
        std::_Exit(0);
    }
    return 0;
}
