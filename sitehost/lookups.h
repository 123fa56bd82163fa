// The lookups of the commands, run as the host application runs them: the
// plug-in's request is sent, its response text goes to the parser, and the
// parser's follow-up requests are sent in turn. Each outcome is filled as
// the lookup goes, so that what was found before a failure can still be
// shown.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "item_list.h"
#include "plugin_calls.h"
#include "site_fetcher.h"

namespace arvendel::sitehost {

// A lookup that still leads on after the first request and this many
// follow-up requests ends as a failure.
inline constexpr int kFollowUpLimit = 8;

struct LyricsOutcome {
    bool found = false;
    std::string artist, album, title, lyrics;
    // The addresses of a list of matches (with listOnly).
    std::vector<std::string> matches;
};

// GetLyricsRequest, then GetLyrics on each page. A redirect's target is
// followed; a list of matches is followed at its first address, or, with
// `listOnly`, becomes the outcome.
void LookUpLyrics(const LyricsExports& exports, const PluginCalls& calls, SiteFetcher& fetcher,
                  const std::string& artist, const std::string& title, bool listOnly,
                  LyricsOutcome& outcome);

struct CoversOutcome {
    std::vector<CoverRecord> covers;
    int pages = 0;
    // The request of the page after the last one fetched; empty url: none.
    SiteRequest nextPage;
};

// GetListCoversRequest (or GetSearchCoversRequest when `search`), then
// ListCovers (SearchCovers) on up to `pages` pages, between Login and
// Logout.
void LookUpCovers(const CoverExports& exports, const PluginCalls& calls, SiteFetcher& fetcher,
                  bool search, const std::string& text, int pages, CoversOutcome& outcome);

struct ImageOutcome {
    bool found = false;
    std::string imageUrl;
    std::string file;
    std::uint64_t bytes = 0;
};

// GetImageRequest, GetImageURL on the view page, then the image into `file`
// (first into a file beside it, so that `file` only ever holds a whole
// image).
void LookUpImage(const CoverExports& exports, const PluginCalls& calls, SiteFetcher& fetcher,
                 const std::string& scanId, const std::string& file, ImageOutcome& outcome);

}  // namespace arvendel::sitehost
