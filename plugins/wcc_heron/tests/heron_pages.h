// Pages of the cover site as its server sends them (header block and body),
// built for a given host name, for the tests and the benchmark.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace heron::testing {

inline constexpr std::string_view kResponseHead =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n<html><body>\n";
inline constexpr std::string_view kTableOpen =
    "<table width=100%  align=center border=0 cellspacing=0 cellpadding=0 height=44>";

// The scan ids of one cover, Front, Inlay, Back, CD; an empty id is a scan
// that the cover lacks.
using ScanIds = std::array<std::string, 4>;

inline std::string ViewLinkHtml(std::string_view host, std::string_view id) {
    return "<a href=\"http://" + std::string(host) + "/view.php?uid=" + std::string(id) +
           "&category=audio\">";
}

// One cover as the site lays it out: the title cell, then the scan cell with
// one "Type: <link>" entry per scan present, then the size cell.
inline std::string CoverTable(std::string_view host, std::string_view title, const ScanIds& ids) {
    static constexpr std::array<std::string_view, 4> kTypes{"Front", "Inlay", "Back", "CD"};
    std::string cover(kTableOpen);
    cover += "\n<tr><td class=title><strong>";
    cover += title;
    cover += " </strong></td></tr>\n<tr><td class=scans height=20 colspan=2 align=left>\n";
    for (std::size_t i = 0; i < kTypes.size(); ++i) {
        if (!ids[i].empty()) {
            cover += std::string(kTypes[i]) + ": " + ViewLinkHtml(host, ids[i]) + "view</a> |\n";
        }
    }
    cover += "</td>\n<td width=120 height=23 align=right>2 scans</td></tr>\n</table>\n";
    return cover;
}

// The link to the next list page, as it closes the cover list.
inline std::string NextPageLink(std::string_view host, std::string_view number) {
    return "<a href=\"http://" + std::string(host) +
           "/list.php?category=audio&pattern=A&page=" + std::string(number) +
           "\">Weiter ></a><br><br>\n";
}

inline std::string ListPage(std::string_view covers, std::string_view tail = {}) {
    return std::string(kResponseHead) + std::string(covers) + std::string(tail) +
           "</body></html>\n";
}

// The two covers that several tests read whole and cut short: one with all
// four scans, one lacking its inlay and back; and the records they give.
inline std::string TwoCovers(std::string_view host) {
    return CoverTable(host, "Abba - Gold", {"11", "12", "13", "14"}) +
           CoverTable(host, "Air", {"21", "", "", "24"});
}
inline constexpr std::string_view kTwoCoverRecords =
    "Abba - Gold\x01"
    "11\x01"
    "12\x01"
    "13\x01"
    "14\x01"
    "Air\x01"
    "21\x01\x01\x01"
    "24\x01";

// The image address stands 12 characters after the end of the header.
inline std::string ViewPage(std::string_view imageAddress) {
    return std::string(kResponseHead) + "<div>menu</div><!-- end header -->\r\n<img src=\"" +
           std::string(imageAddress) + "\" border=0>\n</body></html>\n";
}

}  // namespace heron::testing
