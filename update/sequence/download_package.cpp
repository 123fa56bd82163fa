#include "download_package.h"

#include <atomic>
#include <cstdint>

#include "address_resolution.h"
#include "download_url.h"
#include "url_split.h"

namespace arvendel::sequence {

namespace {

bool IsFollowedRedirect(const transfer::DownloadResult& result) {
    if (result.end != transfer::TransferEnd::Complete || !result.status) {
        return false;
    }
    switch (*result.status) {
        case 301:
        case 302:
        case 303:
        case 307:
        case 308:
            return true;
        default:
            return false;
    }
}

// Why a redirect from `from` to `to` is not followed; empty when it is.
std::string RefusedHop(const std::string& from, const std::string& to) {
    const bool toSecure = transfer::HasScheme(to, "https");
    if (!toSecure && !transfer::HasScheme(to, "http")) {
        return "the package address redirects to \"" + to + "\", which is no http or https address";
    }
    if (transfer::HasScheme(from, "https") && !toSecure) {
        return "the package address redirects from https to plain http (\"" + to + "\")";
    }
    return {};
}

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
                     DownloadOutcome* outcome) {
    if (job->statusText != nullptr) {
        job->statusText->Show(window::UpdateStep::Downloading);
    }
    job->packagePath = environment.temporaryFolder + kPackageFileName;
    DownloadOutcome ignored;
    DownloadOutcome& told = outcome != nullptr ? *outcome : ignored;
    told = DownloadOutcome{};
    if (environment.transferPorts == nullptr) {
        return true;  // nothing to fetch with: the installation finds what is there
    }

    // Nothing ever sets it.
    const std::atomic<bool> cancelFlag{false};
    std::string url = environment.packageUrl;
    for (int followUps = 0;; ++followUps) {
        transfer::DownloadRequest request;
        request.url = url;
        request.verb = 1;  // GET, on every hop
        request.headers = "User-Agent: Arvendel Update";
        request.body = "";
        request.targetPath = job->packagePath;
        request.cancelFlag = &cancelFlag;
        request.transferId = 1;
        request.expectedSize = 0;
        request.progressBar = job->progressBar;
        request.statusBar = job->statusBar;
        request.displayName = "";
        // A redirect's body is never the package.
        request.storeRedirectBody = false;
        transfer::DownloadResult result;
        try {
            result = transfer::DownloadUrl(std::move(request), *environment.transferPorts);
        } catch (...) {
            // The engine reports what it can; anything else it lets out must
            // not end the worker before the installation has had its say.
            return true;
        }
        // The installation judges the package; the status only names the
        // cause when no package can be had.
        told.status = StatusSeen(result);
        told.certificateFailed = result.certificateFailed;
        told.certificateText = result.certificateFailed ? result.errorText : std::string();
        if (!IsFollowedRedirect(result)) {
            return true;
        }
        if (result.location.empty()) {
            told.refusedRedirect = "the package address answers with a redirect without a Location";
        } else if (followUps == kMostRedirects) {
            told.refusedRedirect = "the package address redirects more than " +
                                   std::to_string(kMostRedirects) + " times";
        } else {
            const std::string next = transfer::ResolveAddress(url, result.location);
            told.refusedRedirect = RefusedHop(url, next);
            url = next;
        }
        if (!told.refusedRedirect.empty()) {
            return true;
        }
    }
}

}  // namespace arvendel::sequence
