/*
 * Builds HTTP responses as single strings, in two families. The plain pages put the opening markup
 * first, let Repeat add numbered lines or rows until the whole text reaches the wanted size, and
 * then close the tags. The InMarkup pages keep their content fixed and grow only through two equal
 * blocks from Markup. All start with the same header block, which counts towards the size of the
 * plain pages.
 */
#include "lyrics_bench_pages.h"

namespace bench {

namespace {

// Initialised at program start, so the page functions must not be called from another file's
// static initialisers.
const std::string kHeaderBlock =
    "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=iso-8859-1\r\n\r\n";

// Appends `piece`, numbered, until the text reaches `size`.
void Repeat(std::string& text, std::size_t size, const std::string& before,
            const std::string& after) {
    // The size is checked before each piece, so the last one may overshoot: text of 90 with a size
    // of 100 and pieces of 40 ends at 130. Text already long enough stays as it is.
    for (std::size_t n = 0; text.size() < size; ++n) {
        text += before + std::to_string(n) + after;
    }
}

// Navigation markup, dense in the characters that begin and end markers.
std::string Markup(std::size_t size) {
    std::string markup;
    // Starts from an empty string, so each block reaches its size by itself, and two blocks of the
    // same size are identical.
    Repeat(markup, size, "<div class=\"nav\"><a href=\"/genre/",
           ".html\">Rock</a> | <a href=\"/top.html\">Top &quot;100&quot;</a><br>\n</div>\n");
    return markup;
}

// The line end is a parameter because the two sites differ: the Plover pages have a space before
// the break tag, the Linnet pages none.
std::string Lines(int count, const std::string& lineEnd) {
    std::string lines;
    for (int n = 0; n < count; ++n) {
        lines += "And here is <i>line</i> number " + std::to_string(n) + " of the song" + lineEnd;
    }
    return lines;
}

}  // namespace

// Markup holds no span, so a search for one has to cross the whole first block before it meets the
// head.
std::string LinnetSongPageInMarkup(std::size_t size) {
    return kHeaderBlock + "<html><body>" + Markup(size / 2) +
           "<span class=\"head\"><a class=\"head\" href=\"search.html?band=The+Band\">The "
           "Band</a>, &quot;A Song&quot;</span><br>Album: <a class=\"link\" "
           "href=\"search.html?band=The+Band&amp;album=B\">Best Of</a><br>\n"
           "<span class=\"text\"><br>" +
           Lines(60, "<br />\n") + "</span>" + Markup(size / 2) + "</body></html>";
}

// The 25 rows agree with the heading's "matches 1..25"; change both together.
std::string LinnetListPageInMarkup(std::size_t size) {
    std::string rows;
    for (int n = 0; n < 25; ++n) {
        rows += "<tr><td><a class=\"link\" href=\"search.html?id=" + std::to_string(n) +
                "\">Some Song Title</a></td><td>The Band</td></tr>\n";
    }
    return kHeaderBlock + "<html><body>" + Markup(size / 2) +
           "<span class=\"head\">&nbsp;&nbsp;&nbsp;&nbsp;Page 1, matches 1..25 of 90</span>"
           "<table>\n" +
           rows + "</table>" + Markup(size / 2) + "</body></html>";
}

// Unlike in the other three, the title block stands before the first markup block, so that block
// separates the titles from the lyrics.
std::string PloverPrintPageInMarkup(std::size_t size) {
    return kHeaderBlock +
           "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"print.css\">"
           "</head><body><b>The Band<br>Best Of<br>A Song</b><br>\n" +
           Markup(size / 2) + "<font class=\"capitalFont\">" + Lines(60, " <br />\n") + "</font>" +
           Markup(size / 2) + "</body></html>";
}

std::string PloverResultsPageInMarkup(std::size_t size) {
    std::string links;
    for (int n = 0; n < 25; ++n) {
        links += "<tr><td><a href=\"index.php?lyrics=" + std::to_string(n) +
                 "&amp;artist=The+Band\">Some Song Title</a></td><td>The Band</td></tr>\n";
    }
    // The link to page 2 follows the table directly, with the second markup block still to come
    // after it.
    return kHeaderBlock + "<html><body>" + Markup(size / 2) +
           "Search results for \"<b>love</b>\":<br>\n<table>\n" + links +
           "</table>[1]&nbsp;&nbsp;<a href=\"index.php?search=love&amp;page=2\">2</a>" +
           Markup(size / 2) + "</body></html>";
}

std::string LinnetSongPage(std::size_t size) {
    std::string page =
        kHeaderBlock +
        "<html><body><span class=\"head\"><a class=\"head\" "
        "href=\"search.html?band=The+Band\">The Band</a>, &quot;A Song&quot;</span>"
        "<br>Album: <a class=\"link\" href=\"search.html?band=The+Band&amp;album=B\">"
        "Best Of</a><br>\n<span class=\"text\"><br>";
    // The opening markup is already in the page and counts towards the size; the closing tags come
    // on top.
    Repeat(page, size, "And here is <i>line</i> number ", " of the song<br />\n");
    return page + "</span></body></html>";
}

std::string LinnetListPage(std::size_t size) {
    std::string page = kHeaderBlock +
                       "<html><body><span class=\"head\">&nbsp;&nbsp;&nbsp;&nbsp;Page 1, matches "
                       "1..25 of 9999</span><table>\n";
    // A row takes about 114 characters, so a page of 1 MiB holds some 9,200 of them.
    Repeat(page, size, "<tr><td><a class=\"link\" href=\"search.html?id=",
           "\">Some Song Title</a></td><td>The Band</td><td>Best Of</td></tr>\n");
    return page + "</table></body></html>";
}

std::string PloverPrintPage(std::size_t size) {
    std::string page = kHeaderBlock +
                       "<html><head><link rel=\"stylesheet\" type=\"text/css\" href=\"print.css\">"
                       "</head><body><b>The Band<br>Best Of<br>A Song</b><br>\n"
                       "<font class=\"capitalFont\">";
    // At about 56 characters a line, 1 MiB gives nearly 19,000 lines.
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
