#include "download_package.h"

#include <atomic>
#include <cstdint>

#include "download_url.h"

namespace arvendel::sequence {

bool DownloadPackage(UpdateJob* job, const UpdateEnvironment& environment,
                     std::int32_t* statusSeen) {
    if (job->statusText != nullptr) {
        job->statusText->Show(window::UpdateStep::Downloading);
    }
    job->packagePath = environment.temporaryFolder + kPackageFileName;

    // The installation judges the package; the status only names the cause
    // when no package can be had.
    const std::atomic<bool> cancelFlag{false};
    std::int32_t status = 0;
    transfer::DownloadRequest request;
    request.url = environment.packageUrl;
    request.verb = 1;  // GET
    request.headers = "User-Agent: Arvendel Update";
    request.body = "";
    request.targetPath = job->packagePath;
    request.cancelFlag = &cancelFlag;
    request.transferId = 1;
    request.statusOut = &status;
    request.expectedSize = 0;
    request.progressBar = job->progressBar;
    request.statusBar = job->statusBar;
    request.displayName = "";
    if (environment.transferPorts == nullptr) {
        return true;  // nothing to fetch with: the installation finds what is there
    }
    try {
        transfer::DownloadUrlDiscardText(std::move(request), *environment.transferPorts);
    } catch (...) {
        // The engine reports what it can; anything else it lets out must not
        // end the worker before the installation has had its say.
    }
    if (statusSeen != nullptr) {
        *statusSeen = status;
    }
    return true;
}

}  // namespace arvendel::sequence
