// wxWidgets platform code: the entry of the updater on Linux.
#include <wx/app.h>

#include <cstdlib>

#include "download_url.h"
#include "run_update.h"
#ifdef ARVENDEL_E2E_TEST_BUILD
#include "e2e_settings.h"
#endif
#include "wx_app_platform.h"

namespace {

class UpdateWxApp : public wxApp {
  public:
    bool OnInit() override {
        using namespace arvendel;
        app::wxui::WxAppPlatform* platformPointer = nullptr;
        app::wxui::WxAppPlatform platform([&platformPointer](sequence::UpdateJob* job) {
            const transfer::TransferPorts ports =
                transfer::PlatformTransferPorts(platformPointer->messages());
            sequence::UpdateEnvironment environment = sequence::ProductionUpdateEnvironment(ports);
#ifdef ARVENDEL_E2E_TEST_BUILD
            app::e2e::ApplyTestSettings(environment);
            app::e2e::LoggedStatusText logged(job->statusText);
            job->statusText = &logged;
#endif
            sequence::RunUpdate(job, environment);
        });
        platformPointer = &platform;
        app::UpdateApp update(platform);
        update.InitInstance();
        if (update.WorkerStillRunning()) {
            // The window has closed while the worker runs: the worker ends
            // with the process, and nothing it may still use is destroyed.
            std::_Exit(0);
        }
        return false;
    }
};

}  // namespace

wxIMPLEMENT_APP(UpdateWxApp);
