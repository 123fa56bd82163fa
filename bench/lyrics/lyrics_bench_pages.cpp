#include "lyrics_bench_pages.h"

namespace bench {

namespace {

const std::string kHeaderBlock =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=iso-8859-1\r\n\r\n";

// Appends `piece`, numbered, until the text reaches `size`.
void Repeat(std::string& text, std::size_t size, const std::string& before,
            const std::string& after) {
    for (std::size_t n = 0; text.size() < size; ++n) {
        text += before + std::to_string(n) + after;
    }
}

}  // namespace

std::string LinnetSongPage(std::size_t size) {
    std::string page =
        kHeaderBlock +
        "<html><body><span class=\"head\"><a class=\"head\" "
        "href=\"search.html?band=The+Band\">The Band</a>, &quot;A Song&quot;</span>"
        "<br>Album: <a class=\"link\" href=\"search.html?band=The+Band&amp;album=B\">"
        "Best Of</a><br>\n<span class=\"text\"><br>";
    Repeat(page, size, "And here is <i>line</i> number ", " of the song<br />\n");
    return page + "</span></body></html>";
}

std::string LinnetListPage(std::size_t size) {
    std::string page = kHeaderBlock +
                       "<html><body><span class=\"head\">&nbsp;&nbsp;&nbsp;&nbsp;Page 1, matches "
                       "1..25 of 9999</span><table>\n";
    Repeat(page, size, "<tr><td><a class=\"link\" href=\"search.html?id=",
           "\">Some Song Title</a></td><td>The Band</td><td>Best Of</td></tr>\n");
    return page + "</table></body></html>";
}

std::string PloverPrintPage(std::size_t size) {
    std::string page = kHeaderBlock +
                       "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"print.css\">"
                       "</head><body><b>The Band<br>Best Of<br>A Song</b><br>\n"
                       "<font class=\"capitalFont\">";
    Repeat(page, size, "And here is <i>line</i> number ", " of the song <br />\n");
    return page + "</font></body></html>";
}

std::string PloverResultsPage(std::size_t size) {
    std::string page =
        kHeaderBlock + "<html><body>Search results for \"<b>love</b>\":<br>\n<table>\n";
    Repeat(page, size, "<tr><td><a href=\"index.php?lyrics=",
           "&amp;artist=The+Band\">Some Song Title</a></td><td>The Band</td></tr>\n");
    return page +
           "</table>[1]&nbsp;&nbsp;<a href=\"index.php?search=love&amp;page=2\">2</a>"
           "</body></html>";
}

}  // namespace bench
