// Sends a plug-in's requests through the transfer engine (memory mode for
// pages, file mode for an image), tells on standard error what goes out and
// what comes back when asked to, and turns every failure into a HostFailure
// with what the engine's result tells. Network failures never reach a message
// box: the fetcher gives the engine none.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "connect_route.h"
#include "download_url.h"
#include "observed_http_backend.h"
#include "plugin_calls.h"

namespace arvendel::sitehost {

// The largest response text a page may have.
inline constexpr std::uint64_t kLargestPage = 64ull * 1024 * 1024;

struct FetchOptions {
    std::vector<transfer::ConnectRoute> connectRoutes;
    bool verbose = false;
    // Draw the progress of file transfers on standard error.
    bool progress = false;
};

// One request as it went out, and the status line that answered it (empty
// when none came).
struct Exchange {
    std::string method;
    std::string url;
    std::string headers;
    std::size_t bodyLength = 0;
    std::string statusLine;
};

// What a file transfer's response said.
struct FileResponse {
    std::uint32_t status = 0;
    std::string location;
    std::uint64_t bytes = 0;
};

class SiteFetcher {
  public:
    // `diagnostics` receives the verbose lines and the progress.
    SiteFetcher(FetchOptions options, std::ostream& diagnostics);
    ~SiteFetcher();

    // The response text (header block and body). HostFailure (kExitNetwork)
    // on a network failure, an HTTP status of 400 or more, or a response
    // text above kLargestPage.
    std::string FetchPage(const SiteRequest& request);
    // The body into `path`. HostFailure (kExitNetwork) as FetchPage; a
    // redirect is not followed but comes back with its Location.
    FileResponse FetchFile(const SiteRequest& request, const std::string& path);

    const std::vector<Exchange>& exchanges() const { return exchanges_; }

  private:
    transfer::DownloadResult Transfer(const SiteRequest& request, const std::string& targetPath);

    FetchOptions options_;
    std::ostream& diagnostics_;
    std::shared_ptr<ResponseNotes> notes_;
    transfer::TransferPorts ports_;
    std::vector<Exchange> exchanges_;
};

}  // namespace arvendel::sitehost
