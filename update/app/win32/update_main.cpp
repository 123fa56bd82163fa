// Windows platform code: the entry of Update.exe.
#include <windows.h>

#include <cstdlib>

#include "download_url.h"
#include "run_update.h"
#include "win32_app_platform.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    using namespace arvendel;
    // The engine's message boxes are shown from the worker's own thread.
    app::win32::Win32MessageBoxes messages;
    app::win32::Win32AppPlatform platform(instance, [&messages](sequence::UpdateJob* job) {
        const transfer::TransferPorts ports = transfer::PlatformTransferPorts(messages);
        sequence::RunUpdate(job, sequence::ProductionUpdateEnvironment(ports));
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
