#include "cover_bench_pages.h"

#include "heron_pages.h"

namespace bench {

namespace {

using heron::testing::ScanIds;

// Which scans cover `index` has: every seventh lacks the inlay, every fifth
// the back and CD, every eleventh all of them.
ScanIds IdsOf(std::size_t index) {
    std::string base = std::to_string(100000 + index * 4);
    ScanIds ids{base + "1", base + "2", base + "3", base + "4"};
    if (index % 7 == 0) {
        ids[1].clear();
    }
    if (index % 5 == 0) {
        ids[2].clear();
        ids[3].clear();
    }
    if (index % 11 == 0) {
        ids = {};
    }
    return ids;
}

// Markup between two covers on a busier page: the cover's thumbnail rows and
// uploader lines, none of it holding a marker.
std::string RowExtras(std::size_t index) {
    std::string extras;
    for (int i = 0; i < 8; ++i) {
        extras += "<tr><td class=thumb><img src=\"/thumbs/" + std::to_string(index) + "_" +
                  std::to_string(i) +
                  ".jpg\" width=100 height=100 alt=\"\"></td><td class=info>uploaded by "
                  "<b>someone</b> on 2004-05-06, 1234 views</td></tr>\n";
    }
    return extras;
}

}  // namespace

CoverListPage MakeCoverListPage(std::string_view host, std::size_t size, bool busy) {
    CoverListPage list;
    std::string covers;
    while (covers.size() + 512 < size) {
        covers += "<tr><td>\n";
        covers += heron::testing::CoverTable(
            host, "Artist " + std::to_string(list.covers) + " - Album Title ", IdsOf(list.covers));
        covers += "</td></tr>\n";
        if (busy) {
            covers += RowExtras(list.covers);
        }
        ++list.covers;
    }
    list.page = heron::testing::ListPage(covers, heron::testing::NextPageLink(host, "2"));
    return list;
}

std::string MakeViewPage(std::size_t size) {
    std::string header = "<div class=menu>";
    while (header.size() + 256 < size) {
        header += "<a href=\"/list.php?category=audio&pattern=B\">B</a> | \n";
    }
    header += "</div>";
    return heron::testing::ViewPage("http://img.example/scans/123456.jpg")
        .insert(heron::testing::kResponseHead.size(), header);
}

}  // namespace bench
