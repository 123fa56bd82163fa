// Large pages of the cover site for the benchmarks, built from the tests'
// cover tables.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace bench {

// A list page of at least `size` bytes and the number of covers on it. Some
// covers lack one or more scans, so that a type word is missing from their
// scan cell: its search must stop at the cell's end, not run on through the
// page. `busy` puts the thumbnail rows and uploader lines of a real list page
// after every cover, so that the page holds fewer covers for its size.
struct CoverListPage {
    std::string page;
    std::size_t covers = 0;
};
CoverListPage MakeCoverListPage(std::string_view host, std::size_t size, bool busy);

// A view page of about `size` bytes: a long menu before the header's end.
std::string MakeViewPage(std::size_t size);

}  // namespace bench
