// Sample pages of the wsl_linnet site, as the host hands them over: header
// block and body.
#pragma once

#include <string>

namespace linnet::testing {

inline const std::string kHeaderBlock = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";

inline const std::string kSongPage =
    kHeaderBlock +
    "<html><body><table><tr><td>\n"
    "<span class=\"head\"><a class=\"head\" href=\"search.html?band=The+Band\">The Band</a>, "
    "&quot;Song &amp; Title&quot;</span><br>\n"
    "Album: <a class=\"link\" href=\"search.html?band=The+Band&amp;album=Best\">Best "
    "Album</a><br>\n"
    "<span class=\"text\"><br>Line one<br />\nLine <i>two</i> <br />\nLast line</span>\n"
    "</td></tr></table><br />\n</body></html>";

inline const std::string kSongArtist = "The Band";
inline const std::string kSongTitle = "Song &amp; Title";
inline const std::string kSongAlbum = "Best Album";
inline const std::string kSongLyrics = "Line one\\par Line <i>two</i> \\par Last line";

inline const std::string kListMarker =
    "<span class=\"head\">&nbsp;&nbsp;&nbsp;&nbsp;Page 1, matches 1..3 of 3</span>";

// One row of a list of matches, padded so that rows stand well over 50
// characters apart.
inline std::string MatchRow(const std::string& id, const std::string& text) {
    return "<tr><td><a class=\"link\" href=\"search.html?id=" + id + "\">" + text +
           "</a></td><td>some padding text here</td></tr>\n";
}

inline const std::string kListPage = kHeaderBlock + "<html><body>" + kListMarker + "<table>\n" +
                                     MatchRow("101", "First") + MatchRow("202", "Second") +
                                     MatchRow("303", "Third") + "</table></body></html>";

}  // namespace linnet::testing
