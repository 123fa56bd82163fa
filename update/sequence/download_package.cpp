#include "download_package.h"

#include <atomic>
#include <cstdint>

#include "download_url.h"

namespace arvendel::sequence {

namespace {

// The status the installation's failure may be named by: the HTTP status
// when it was 400 or more, -1 after a local failure, 0 otherwise.
std::int32_t StatusSeen(const transfer::DownloadResult& result) {
    switch (result.end) {
        case transfer::TransferEnd::HttpError:
            return static_cast<std::int32_t>(result.status.value_or(0));
        case transfer::TransferEnd::NoStatus:
        case transfer::TransferEnd::UnknownMethod:
        case transfer::TransferEnd::OutOfMemory:
        case transfer::TransferEnd::TargetFailed:
        case transfer::TransferEnd::Cancelled:
            return -1;
        default:
            return 0;
    }
}

}  // namespace

bool DownloadPackage(UpdateJob* job, const UpdateEnvironment& environment,
                     std::int32_t* statusSeen) {
    if (job->statusText != nullptr) {
        job->statusText->Show(window::UpdateStep::Downloading);
    }
    job->packagePath = environment.temporaryFolder + kPackageFileName;
    if (statusSeen != nullptr) {
        *statusSeen = 0;
    }

    // Nothing ever sets it.
    const std::atomic<bool> cancelFlag{false};
    transfer::DownloadRequest request;
    request.url = environment.packageUrl;
    request.verb = 1;  // GET
    request.headers = "User-Agent: Arvendel Update";
    request.body = "";
    request.targetPath = job->packagePath;
    request.cancelFlag = &cancelFlag;
    request.transferId = 1;
    request.expectedSize = 0;
    request.progressBar = job->progressBar;
    request.statusBar = job->statusBar;
    request.displayName = "";
    if (environment.transferPorts == nullptr) {
        return true;  // nothing to fetch with: the installation finds what is there
    }
    try {
        // The installation judges the package; the status only names the
        // cause when no package can be had.
        const transfer::DownloadResult result =
            transfer::DownloadUrl(std::move(request), *environment.transferPorts);
        if (statusSeen != nullptr) {
            *statusSeen = StatusSeen(result);
        }
    } catch (...) {
        // The engine reports what it can; anything else it lets out must not
        // end the worker before the installation has had its say.
    }
    return true;
}

}  // namespace arvendel::sequence
