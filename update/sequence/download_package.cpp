#include "download_package.h"

#include <atomic>
#include <cstdint>

#include "address_resolution.h"
#include "download_url.h"
#include "partial_download.h"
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
        case transfer::TransferEnd::RangeRefused:
        case transfer::TransferEnd::BodyTooLarge:
            return -1;
        default:
            return 0;
    }
}

// A continuation the server cannot serve: it must start afresh.
bool RefusesTheContinuation(const transfer::DownloadResult& result) {
    return result.end == transfer::TransferEnd::RangeRefused ||
           (result.end == transfer::TransferEnd::HttpError && result.status == 416u);
}

// The package through the engine into job->packagePath, following the
// redirects by the rules; `last` is the last answer.
void FetchPackage(UpdateJob* job, const UpdateEnvironment& environment,
                  const PartialDownloadPaths& paths, std::optional<Continuation>& continuation,
                  std::string_view extraLine, DownloadOutcome& told,
                  transfer::DownloadResult& last) {
    // Nothing ever sets it.
    const std::atomic<bool> cancelFlag{false};
    // A partial package goes on as it is: the end is not asked for then.
    const bool asksTheEnd = !continuation && !extraLine.empty();
    std::string url = environment.packageUrl;
    for (int followUps = 0;; ++followUps) {
        transfer::DownloadRequest request;
        request.url = url;
        request.verb = 1;  // GET, on every hop
        request.headers = "User-Agent: Arvendel Update";
        if (asksTheEnd) {
            request.headers += "\r\n" + std::string(extraLine);
        }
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
        if (continuation) {
            // Every hop asks for the rest, so that the server at the end of
            // the chain sends it, or the whole when its body changed.
            request.range = transfer::ByteRange{continuation->from, std::nullopt};
            request.ifRange = continuation->validator.text;
        }
        request.headerArrived = [&](const transfer::DownloadResult& answer) {
            // The end of the package is no partial download of it.
            if (!(asksTheEnd && answer.status == 206u)) {
                RecordDownloadStart(paths, environment.packageUrl, answer);
            }
        };
        try {
            last = transfer::DownloadUrl(std::move(request), *environment.transferPorts);
        } catch (...) {
            // The engine reports what it can; anything else it lets out must
            // not end the worker before the installation has had its say.
            last = transfer::DownloadResult{};
            return;
        }
        if (continuation && RefusesTheContinuation(last)) {
            // Once: the partial package goes and the download starts afresh.
            DiscardPartialDownload(paths);
            continuation.reset();
            url = environment.packageUrl;
            followUps = -1;
            continue;
        }
        // The installation judges the package; the status only names the
        // cause when no package can be had.
        told.status = StatusSeen(last);
        told.certificateFailed = last.certificateFailed;
        told.certificateText = last.certificateFailed ? last.errorText : std::string();
        told.finalUrl = url;
        told.answerStatus = last.status.value_or(0);
        told.partial.reset();
        if (asksTheEnd && last.end == transfer::TransferEnd::Complete &&
            last.status == 206u && last.head.contentRange &&
            last.head.contentRange->completeLength) {
            const transfer::ContentRange& range = *last.head.contentRange;
            told.partial = DownloadOutcome::Partial{range.first, range.last,
                                                    *range.completeLength,
                                                    last.head.validator.text};
        }
        if (!IsFollowedRedirect(last)) {
            return;
        }
        if (last.location.empty()) {
            told.refusedRedirect = "the package address answers with a redirect without a Location";
        } else if (followUps == kMostRedirects) {
            told.refusedRedirect = "the package address redirects more than " +
                                   std::to_string(kMostRedirects) + " times";
        } else {
            const std::string next = transfer::ResolveAddress(url, last.location);
            told.refusedRedirect = RefusedHop(url, next);
            url = next;
        }
        if (!told.refusedRedirect.empty()) {
            return;
        }
    }
}

}  // namespace

bool DownloadPackage(UpdateJob* job, const UpdateEnvironment& environment,
                     DownloadOutcome* outcome, std::string_view extraLine) {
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

    const PartialDownloadPaths paths = PartialDownloadPathsIn(environment.temporaryFolder);
    std::optional<Continuation> continuation =
        TakeUpPartialDownload(paths, environment.packageUrl);
    transfer::DownloadResult last;
    FetchPackage(job, environment, paths, continuation, extraLine, told, last);
    const DownloadEnd end = SettleDownload(paths, last);
    told.keptPartial = end == DownloadEnd::KeptPartial;
    told.continued = end == DownloadEnd::Whole && continuation && last.status == 206u;
    return true;
}

}  // namespace arvendel::sequence
