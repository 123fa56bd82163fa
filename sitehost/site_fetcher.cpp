#include "site_fetcher.h"

#include <filesystem>
#include <system_error>

#include "exit_status.h"
#include "http_verbs.h"
#include "terminal_progress.h"

namespace arvendel::sitehost {

namespace {

// Every transfer is the only one running, so one id serves.
constexpr std::int32_t kTransferId = 1;
constexpr std::int32_t kStatusUnset = 0;

std::string TooLargeText() {
    return "the response is larger than " + std::to_string(kLargestPage / (1024 * 1024)) +
           " MiB and is refused";
}

}  // namespace

class SiteFetcher::CollectedMessages : public window::MessageBoxes {
  public:
    void ShowNetworkFailure(std::string_view text) override { texts.emplace_back(text); }
    void ShowOutOfMemory() override { texts.emplace_back("Error allocating memory"); }
    std::vector<std::string> texts;
};

SiteFetcher::SiteFetcher(FetchOptions options, std::ostream& diagnostics)
    : options_(std::move(options)),
      diagnostics_(diagnostics),
      messages_(std::make_unique<CollectedMessages>()),
      notes_(std::make_shared<ResponseNotes>()) {
    ports_ = transfer::PlatformTransferPorts(*messages_, transfer::HttpTimeouts{},
                                             options_.connectRoutes);
    ports_.backend = std::make_shared<ObservedHttpBackend>(ports_.backend, notes_);
    notes_->tooLargeText = TooLargeText();
}

SiteFetcher::~SiteFetcher() = default;

std::string SiteFetcher::Transfer(const SiteRequest& request, const std::string& targetPath) {
    const std::string_view method = transfer::HttpVerbName(request.verb);
    if (options_.verbose) {
        diagnostics_ << "> " << method << ' ' << request.url << '\n';
        if (!request.headers.empty()) {
            diagnostics_ << ">   " << request.headers << '\n';
        }
        diagnostics_ << ">   body: " << request.body.size() << " bytes\n";
        diagnostics_.flush();
    }
    *notes_ = ResponseNotes{
        {}, std::nullopt, {}, targetPath.empty() ? kLargestPage : 0, notes_->tooLargeText};
    messages_->texts.clear();

    std::int32_t status = kStatusUnset;
    transfer::DownloadRequest download;
    download.url = request.url;
    download.verb = request.verb;
    download.headers = request.headers;
    download.body = request.body;
    download.targetPath = targetPath;
    download.transferId = kTransferId;
    download.statusOut = &status;
    TerminalProgress progress(diagnostics_);
    if (options_.progress && !targetPath.empty()) {
        download.progressBar = &progress;
        download.statusBar = &progress;
    }
    std::string text = transfer::DownloadUrl(std::move(download), ports_);

    exchanges_.push_back({std::string(method), request.url, request.headers, request.body.size(),
                          notes_->statusLine});
    if (options_.verbose && !notes_->statusLine.empty()) {
        diagnostics_ << "< " << notes_->statusLine << '\n';
        diagnostics_.flush();
    }
    const std::string where = request.url + ": ";
    if (!messages_->texts.empty()) {
        throw HostFailure(kExitNetwork, where + messages_->texts.back());
    }
    if (status >= 400) {
        throw HostFailure(kExitNetwork,
                          where + "HTTP error " + std::to_string(status) +
                              (notes_->statusLine.empty() ? "" : " (" + notes_->statusLine + ")"));
    }
    if (status == -1) {
        throw HostFailure(
            kExitNetwork,
            where + (targetPath.empty() ? "the response could not be read"
                                        : "the response could not be stored in " + targetPath));
    }
    if (!notes_->status) {
        throw HostFailure(kExitNetwork, where + "the request could not be sent");
    }
    if (text.size() > kLargestPage) {
        throw HostFailure(kExitNetwork, where + TooLargeText());
    }
    return text;
}

std::string SiteFetcher::FetchPage(const SiteRequest& request) {
    return Transfer(request, {});
}

FileResponse SiteFetcher::FetchFile(const SiteRequest& request, const std::string& path) {
    Transfer(request, path);
    FileResponse response;
    response.status = notes_->status.value_or(0);
    response.location = notes_->location;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    response.bytes = error ? 0 : size;
    return response;
}

}  // namespace arvendel::sitehost
