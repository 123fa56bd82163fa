// Sample pages of the wsl_plover site, as the host hands them over: header
// block and body.
#pragma once

#include <string>

namespace plover::testing {

// Has to stay above the strings built from it. Strings at namespace scope are set up in order of
// appearance, and kPrintPage and kResultsPage read this one through their builders.
inline const std::string kHeaderBlock = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";

// The CR LF behind the target matters: the parser ends the target at the LF and drops the
// character before it.
inline std::string RedirectTo(const std::string& target) {
    return "HTTP/1.1 302 Found\r\nDate: Fri, 18 Dec 2026 10:00:00 GMT\r\nLocation: " + target +
           "\r\nContent-Length: 0\r\n\r\n";
}

inline const std::string kSongRedirect = RedirectTo("index.php?lyrics=1234&artist=Band");

inline const std::string kPrintMarker =
    "<link rel=\"stylesheet\" type=\"text/css\" href=\"print.css\">";

// The closing text holds neither "<br>" nor "</font>", so a body that lacks an end marker really
// goes without one.
inline std::string PrintPage(const std::string& body) {
    return kHeaderBlock + "<html><head>" + kPrintMarker + "</head><body>\n" + body +
           "\n</body></html>";
}

inline const std::string kPrintPage = PrintPage(
    "<b>The Band<br>Best Album<br>My &amp; Song</b><br>\n"
    "<font class=\"capitalFont\">Line one <br />\nLine <i>two</i> <br />\n<br />\nLast line"
    "</font>");

inline const std::string kPrintArtist = "The Band";
inline const std::string kPrintAlbum = "Best Album";
inline const std::string kPrintTitle = "My &amp; Song";
// The blank before each "<br />" is gone, and the empty line adds the second of the two joined
// tokens.
inline const std::string kPrintLyrics = "Line one\\par Line <i>two</i>\\par\\par Last line";

inline const std::string kResultsMarker = "Search results for \"<b>";

// The padding keeps links from being passed over as too close. With "lyrics=1" and "a" a link
// takes 79 characters, well over the 50 needed between two starts.
inline std::string SongLink(const std::string& target, const std::string& text) {
    return "<a href=\"index.php?" + target + "\">" + text +
           "</a> by Band - some padding to the next link<br>\n";
}

// The "]" of "[1]" is the first character of the next-page marker, and the target has to begin
// with "search" to complete it.
inline std::string NextPageLink(const std::string& target) {
    return "[1]&nbsp;&nbsp;<a href=\"index.php?" + target + "\">2</a>\n";
}

inline std::string ResultsPage(const std::string& body) {
    return kHeaderBlock + "<html><body>" + kResultsMarker + "love</b>\":<br>\n" + body +
           "</body></html>";
}

inline const std::string kResultsPage =
    ResultsPage(SongLink("lyrics=11&amp;x=1", "Song One") + SongLink("lyrics=22", "Song Two") +
                NextPageLink("search=love&page=2"));

}  // namespace plover::testing
