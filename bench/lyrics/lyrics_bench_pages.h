// Large pages of both lyrics sites, built from repeated realistic pieces.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// Each page is at least `size` bytes long and at most one piece longer.
std::string LinnetSongPage(std::size_t size);
std::string LinnetListPage(std::size_t size);
std::string PloverPrintPage(std::size_t size);
std::string PloverResultsPage(std::size_t size);

}  // namespace bench
