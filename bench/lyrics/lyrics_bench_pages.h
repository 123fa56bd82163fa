// Large pages of both lyrics sites, built from repeated realistic pieces.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// Each page is at least `size` bytes long and at most one piece longer.

// Pages that are all content: a song of tens of thousands of lines, a list of
// thousands of matches. They load the per-line and per-entry work.
std::string LinnetSongPage(std::size_t size);
std::string LinnetListPage(std::size_t size);
std::string PloverPrintPage(std::size_t size);
std::string PloverResultsPage(std::size_t size);

// Pages of the usual content (a song of 60 lines, 25 matches) amid navigation
// markup, half before the content and half after it. They load the searches
// over the whole page.
std::string LinnetSongPageInMarkup(std::size_t size);
std::string LinnetListPageInMarkup(std::size_t size);
std::string PloverPrintPageInMarkup(std::size_t size);
std::string PloverResultsPageInMarkup(std::size_t size);

}  // namespace bench
