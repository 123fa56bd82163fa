#include "run_update.h"

#include "download_package.h"
#include "install_package.h"
#include "package_file.h"
#include "update_settings.h"

namespace arvendel::sequence {

UpdateEnvironment ProductionUpdateEnvironment(const transfer::TransferPorts& transferPorts) {
    UpdateEnvironment environment;
    environment.transferPorts = &transferPorts;
    environment.packageUrl = ARVENDEL_PACKAGE_URL;
    environment.packageKey = ARVENDEL_PACKAGE_KEY;
    environment.temporaryFolder = TemporaryFolder();
    return environment;
}

unsigned RunUpdate(UpdateJob* job, const UpdateEnvironment& environment) {
    if (!DownloadPackage(job, environment)) {
        return 0;
    }
    if (!InstallPackage(job, environment.packageKey)) {
        return 0;
    }
    if (job->statusBar != nullptr) {
        job->statusBar->Hide();
    }
    // The worker's last use of the job record.
    if (job->dialogWindow != nullptr) {
        job->dialogWindow->SendUpdateFinished();
    }
    return 1;
}

}  // namespace arvendel::sequence
