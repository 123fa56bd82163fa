/*
 * Runs the online lookups: the plug-in builds a request, the fetcher sends it, the plug-in parses
 * the page, and the parsed result either ends the lookup or supplies the next request. Relative
 * addresses are resolved against the address of the page they came from. Results go into the
 * caller's outcome as they arrive, so covers from earlier pages survive a HostFailure on a later
 * one. The cover lookups send the plug-in's login request first and its logout request when they
 * end normally.
 */
#include "lookups.h"

#include <filesystem>
#include <system_error>

#include "address_resolution.h"
#include "exit_status.h"
#include "process_setup.h"

namespace arvendel::sitehost {

namespace {

using transfer::ResolveAddress;

// Counts the follow-up requests of one lookup.
class FollowUps {
  public:
    // Called before each follow-up request to `url`.
    void Next(const std::string& url) {
        // Tested before counting, so kFollowUpLimit follow-ups pass and the next one throws before
        // it is sent.
        if (count_ == kFollowUpLimit) {
            throw HostFailure(kExitNetwork,
                              "stopped after " + std::to_string(kFollowUpLimit) +
                                  " follow-up requests (the limit); the site still leads on to " +
                                  url);
        }
        ++count_;
    }

  private:
    int count_ = 0;
};

// Reads only the status line's first digit after the blank: "HTTP/1.1 302 Found" gives '3'. A text
// without a blank, or ending at it, is no redirect.
bool IsRedirect(const std::string& responseText) {
    // "HTTP/1.x 3xx": the status code's first digit.
    const std::size_t blank = responseText.find(' ');
    return blank != std::string::npos && blank + 1 < responseText.size() &&
           responseText[blank + 1] == '3';
}

// The request of a follow-up: its address resolved against the page's.
SiteRequest FollowUpRequest(const SiteRequest& followUp, const std::string& address,
                            const std::string& pageAddress) {
    // Copies the plug-in's request and replaces only the address, so whatever else it set for the
    // follow-up is sent too.
    SiteRequest request = followUp;
    request.url = ResolveAddress(pageAddress, address);
    return request;
}

// Sends a Login or Logout request, when there is one; its page is not read.
void SendSessionRequest(SiteFetcher& fetcher, const SiteRequest& request) {
    if (!request.url.empty()) {
        fetcher.FetchPage(request);
    }
}

}  // namespace

void LookUpLyrics(const LyricsExports& exports, const PluginCalls& calls, SiteFetcher& fetcher,
                  const std::string& artist, const std::string& title, bool listOnly,
                  LyricsOutcome& outcome) {
    // The plug-in call takes the title before the artist, the reverse of this function's own
    // parameters.
    SiteRequest request = calls.GetLyricsRequest(exports, title, artist);
    FollowUps followUps;
    // An empty address means the plug-in has no request to make; the outcome then stays without a
    // song.
    while (!request.url.empty()) {
        const std::string page = fetcher.FetchPage(request);
        const LyricsPage parsed = calls.GetLyrics(exports, page, true);
        if (parsed.found) {
            outcome.found = true;
            outcome.artist = parsed.artist;
            outcome.album = parsed.album;
            outcome.title = parsed.title;
            outcome.lyrics = parsed.lyrics;
            return;
        }
        // The follow-up's address field may hold one address or a whole list of matches; splitting
        // handles both, and an empty field means nothing was found.
        const std::vector<std::string> addresses = SplitItemList(parsed.followUp.url);
        if (addresses.empty()) {
            return;
        }
        // A redirect's address is followed even with --list, since it leads to the page and is not
        // itself a match.
        if (listOnly && !IsRedirect(page)) {
            for (const std::string& address : addresses) {
                outcome.matches.push_back(ResolveAddress(request.url, address));
            }
            return;
        }
        // Built while request still holds the address of the page just read, the base for a
        // relative address.
        SiteRequest next = FollowUpRequest(parsed.followUp, addresses.front(), request.url);
        followUps.Next(next.url);
        request = std::move(next);
    }
}

void LookUpCovers(const CoverExports& exports, const PluginCalls& calls, SiteFetcher& fetcher,
                  bool search, const std::string& text, int pages, CoversOutcome& outcome) {
    SendSessionRequest(fetcher, calls.Login(exports));
    SiteRequest request = search ? calls.GetSearchCoversRequest(exports, text)
                                 : calls.GetListCoversRequest(exports, text);
    // The page limit ends this loop, so no FollowUps counter is needed; with pages = 1 only the
    // first page is fetched.
    while (!request.url.empty() && outcome.pages < pages) {
        const std::string page = fetcher.FetchPage(request);
        const CoverPage parsed = calls.ListCovers(exports, search, page, text);
        ++outcome.pages;
        for (CoverRecord& record : ReadCoverList(parsed.coverList)) {
            outcome.covers.push_back(std::move(record));
        }
        // Kept even when the page limit stops the loop, so the report can name the page that would
        // come next. After the last page its address is empty, which ends the loop.
        outcome.nextPage = parsed.nextPage;
        if (!outcome.nextPage.url.empty()) {
            outcome.nextPage.url = ResolveAddress(request.url, outcome.nextPage.url);
        }
        request = outcome.nextPage;
    }
    SendSessionRequest(fetcher, calls.Logout(exports));
}

void LookUpImage(const CoverExports& exports, const PluginCalls& calls, SiteFetcher& fetcher,
                 const std::string& scanId, const std::string& file, ImageOutcome& outcome) {
    SendSessionRequest(fetcher, calls.Login(exports));
    const SiteRequest viewRequest = calls.GetImageRequest(exports, scanId);
    if (viewRequest.url.empty()) {
        SendSessionRequest(fetcher, calls.Logout(exports));
        return;
    }
    const std::string page = fetcher.FetchPage(viewRequest);
    const ImagePage parsed = calls.GetImageURL(exports, page);
    if (!parsed.found || parsed.image.url.empty()) {
        SendSessionRequest(fetcher, calls.Logout(exports));
        return;
    }

    // The image comes into a file of its own first; `file` is replaced only
    // by a whole image, and a failed transfer leaves nothing behind.
    const std::string partial = file + ".part";
    // Removes the partial file on every way out, including a throw. After a successful rename
    // there is nothing left at that path, and the error code keeps the destructor from throwing.
    // It refers to partial, which is declared before it and so outlives it.
    struct RemovePartial {
        const std::string& path;
        ~RemovePartial() {
            std::error_code ignored;
            std::filesystem::remove(path, ignored);
        }
    } removePartial{partial};

    FollowUps followUps;
    SiteRequest request = FollowUpRequest(parsed.image, parsed.image.url, viewRequest.url);
    // The image request itself counts as the first follow-up, after the view page.
    followUps.Next(request.url);
    for (;;) {
        // Each attempt uses the same partial path; only a status below 300 ends the loop and lets
        // the file be stored.
        const FileResponse response = fetcher.FetchFile(request, partial);
        // The fetcher has already failed on an error status.
        if (response.status < 300) {
            outcome.bytes = response.bytes;
            break;
        }
        // An image server's redirect is followed like a browser would.
        if (response.location.empty()) {
            throw HostFailure(kExitNetwork, request.url + ": a redirect without a Location");
        }
        // Starts from an empty request: a redirect takes over only the address, not the other
        // fields of the plug-in's image request.
        SiteRequest next;
        next.url = ResolveAddress(request.url, response.location);
        followUps.Next(next.url);
        request = std::move(next);
    }
    std::error_code error;
    std::filesystem::rename(partial, file, error);
    if (error) {
        // Not every file system lets a rename replace a file.
        std::filesystem::remove(file, error);
        // Overwrites the error of the earlier steps, so the check below judges only this last
        // attempt.
        std::filesystem::rename(partial, file, error);
    }
    if (error) {
        throw HostFailure(kExitNetwork,
                          "the image could not be stored in " + file + ": " + error.message());
    }
    GiveUsualPermissions(file);
    // Set only once the file is in place, so a failed transfer or store never counts as found. The
    // address recorded is the last one, after any redirects.
    outcome.found = true;
    outcome.imageUrl = request.url;
    outcome.file = file;
    SendSessionRequest(fetcher, calls.Logout(exports));
}

}  // namespace arvendel::sitehost
