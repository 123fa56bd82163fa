/*
 * Sends one request at a time through DownloadUrl and turns its result into a return value or a
 * HostFailure. FetchPage and FetchFile both go through Transfer, where an empty target path means
 * that the response is kept in memory. The observing backend shares `notes_` with this class and
 * so hands back the status line; Transfer resets these notes for each request, so two transfers on
 * one fetcher must not overlap.
 */
#include "site_fetcher.h"

#include <filesystem>
#include <system_error>

#include "exit_status.h"
#include "http_verbs.h"
#include "terminal_progress.h"
#include "url_split.h"

namespace arvendel::sitehost {

namespace {

// Every transfer is the only one running, so one id serves.
constexpr std::int32_t kTransferId = 1;

// The limit is divided down to whole MiB: 67108864 / 1048576 gives "64 MiB". A limit that is no
// multiple of a MiB would be shown rounded down.
std::string TooLargeText() {
    return "the response is larger than " + std::to_string(kLargestPage / (1024 * 1024)) +
           " MiB and is refused";
}

}  // namespace

// The body reads `options_`, because the parameter has been moved from by then.
SiteFetcher::SiteFetcher(FetchOptions options, std::ostream& diagnostics)
    : options_(std::move(options)),
      diagnostics_(diagnostics),
      notes_(std::make_shared<ResponseNotes>()) {
    // No message boxes: every failure comes back in the transfer's result.
    ports_ =
        transfer::PlatformTransferPorts(nullptr, transfer::HttpTimeouts{}, options_.connectRoutes);
    // Wraps the platform's backend in place, so every later transfer through `ports_` passes the
    // observer.
    ports_.backend = std::make_shared<ObservedHttpBackend>(ports_.backend, notes_);
    notes_->tooLargeText = TooLargeText();
}

SiteFetcher::~SiteFetcher() = default;

// The notes are overwritten in place, not replaced by a new object, because the backend holds the
// same one; the too-large text is carried over. A page gets kLargestPage as its limit, a file 0.
transfer::DownloadResult SiteFetcher::Transfer(const SiteRequest& request,
                                               const std::string& targetPath) {
    const std::string_view method = transfer::HttpVerbName(request.verb);
    if (options_.verbose) {
        diagnostics_ << "> " << method << ' ' << request.url << '\n';
        if (!request.headers.empty()) {
            diagnostics_ << ">   " << request.headers << '\n';
        }
        diagnostics_ << ">   body: " << request.body.size() << " bytes\n";
        diagnostics_.flush();
    }
    if (!transfer::RoutesTakeHttps() && transfer::HasScheme(request.url, "https")) {
        const transfer::UrlParts parts = transfer::SplitUrl(request.url);
        if (transfer::FindConnectRoute(options_.connectRoutes, parts.server, parts.port) !=
            nullptr) {
            Usage("--connect-to cannot route the https address " + request.url + " on this system");
        }
    }
    *notes_ = ResponseNotes{
        {}, std::nullopt, {}, targetPath.empty() ? kLargestPage : 0, notes_->tooLargeText};
    transfer::DownloadRequest download;
    download.url = request.url;
    download.verb = request.verb;
    download.headers = request.headers;
    download.body = request.body;
    download.targetPath = targetPath;
    download.transferId = kTransferId;
    // The request holds bare pointers to this object, so it must outlive the DownloadUrl call.
    TerminalProgress progress(diagnostics_);
    if (options_.progress && !targetPath.empty()) {
        download.progressBar = &progress;
        download.statusBar = &progress;
    }
    transfer::DownloadResult result = transfer::DownloadUrl(std::move(download), ports_);

    // Recorded before the result is judged, so a request that failed also shows up in exchanges().
    exchanges_.push_back({std::string(method), request.url, request.headers, request.body.size(),
                          notes_->statusLine});
    if (options_.verbose && !notes_->statusLine.empty()) {
        diagnostics_ << "< " << notes_->statusLine << '\n';
        diagnostics_.flush();
    }
    const std::string where = request.url + ": ";
    switch (result.end) {
        case transfer::TransferEnd::Complete:
            break;
        case transfer::TransferEnd::NetworkFailure:
            throw HostFailure(kExitNetwork, where + result.errorText);
        case transfer::TransferEnd::HttpError:
            // With status 404 and its status line this reads "HTTP error 404 (HTTP/1.1 404 Not
            // Found)"; without a status line the parentheses are dropped.
            throw HostFailure(
                kExitNetwork,
                where + "HTTP error " + std::to_string(result.status.value_or(0)) +
                    (notes_->statusLine.empty() ? "" : " (" + notes_->statusLine + ")"));
        case transfer::TransferEnd::NotSent:
            throw HostFailure(kExitNetwork, where + "the request could not be sent");
        default:
            throw HostFailure(
                kExitNetwork,
                where + (targetPath.empty() ? "the response could not be read"
                                            : "the response could not be stored in " + targetPath));
    }
    // A text of exactly kLargestPage bytes still passes.
    if (result.text.size() > kLargestPage) {
        throw HostFailure(kExitNetwork, where + TooLargeText());
    }
    return result;
}

std::string SiteFetcher::FetchPage(const SiteRequest& request) {
    return Transfer(request, {}).text;
}

FileResponse SiteFetcher::FetchFile(const SiteRequest& request, const std::string& path) {
    const transfer::DownloadResult result = Transfer(request, path);
    FileResponse response;
    response.status = result.status.value_or(0);
    response.location = result.location;
    // With the error code, a file that isn't there counts as 0 bytes instead of throwing. The code
    // must be tested, since the size returned on failure is the largest value of its type.
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    response.bytes = error ? 0 : size;
    return response;
}

}  // namespace arvendel::sitehost
