// The list parser's rules read plainly, with nothing but
// std::string_view::find: what the tests hold the parser's fast searches to.
#pragma once

#include <string>
#include <string_view>

namespace heron::testing {

inline constexpr std::size_t npos = std::string_view::npos;
inline constexpr std::string_view kTable =
    "<table width=100%  align=center border=0 cellspacing=0 cellpadding=0 height=44>";
inline constexpr std::string_view kCell = " height=20 colspan=2 align=left>";
inline constexpr std::string_view kNextCell = "<td width=120 height=23 align=right>";
inline constexpr std::string_view kNextPage = "\">Weiter ></a><br><br>";
inline constexpr std::string_view kWords[] = {"Front", "Inlay", "Back", "CD"};

struct Reference {
    std::string coverList;
    std::string url;
};

// Walks the page table by table and appends the title and four fields to coverList, one per word
// of kWords, with \x01 after each. A missing title, table end or cell marker stops the whole walk,
// not just that table, and what was already written stays.
inline Reference ReadPlainly(std::string_view host, std::string_view page, char pattern) {
    // The first start in [from, limit), looked for only where one can stand.
    auto find = [&](std::string_view marker, std::size_t from, std::size_t limit) {
        // A marker may start before limit and run past it. With limit 100 and the 8-character
        // "<strong>", reach is 107, so the last start allowed is 99.
        const std::size_t reach = limit == npos ? npos : limit + marker.size() - 1;
        std::size_t at = from > page.size() ? npos : page.substr(0, reach).find(marker, from);
        return at < limit ? at : npos;
    };
    Reference result;
    std::size_t quote = page.find(kNextPage);
    // Guards the subtraction below. Ten characters hold "page=" and up to five more, so
    // "page=123456" is too long to be found and leaves url empty.
    if (quote != npos && quote >= 10) {
        std::size_t key = find("page", quote - 10, quote);
        if (key != npos && key + 5 <= quote) {
            result.url = "http://" + std::string(host) + "/list.php?category=audio&pattern=";
            if (pattern != '\0') {
                result.url += pattern;
            }
            result.url += "&page=" + std::string(page.substr(key + 5, quote - key - 5));
        }
    }

    const std::string link = "<a href=\"http://" + std::string(host) + "/view.php?";
    const std::size_t lookBack = link.size() + 23;
    std::string& out = result.coverList;
    // The search begins at 1, so a table at offset 0 is not seen.
    for (std::size_t table = find(kTable, 1, npos); table != npos;) {
        std::size_t next = find(kTable, table + 1, npos);
        std::size_t end = next == npos ? page.size() : next;
        std::size_t title = find("<strong>", table, end);
        if (title == npos) {
            break;
        }
        std::size_t titleEnd = find("</strong>", title, end);
        if (titleEnd == npos) {
            break;
        }
        std::string text(page.substr(title + 8, titleEnd - title - 8));
        if (!text.empty() && text.back() == ' ') {
            text.pop_back();
        }
        out += text + '\x01';
        std::size_t tableEnd = find("</table>", title, end);
        if (tableEnd == npos) {
            break;
        }
        std::size_t cell = find(kCell, title + 1, tableEnd);
        if (cell == npos) {
            break;
        }
        std::size_t cellEnd = find(kNextCell, cell, end);
        if (cellEnd == npos) {
            break;
        }
        std::size_t from = cell;
        for (std::string_view word : kWords) {
            std::size_t found = find(word, from, cellEnd);
            if (found != npos) {
                // Steps back from the word to reach the link before it, but not beyond the table's
                // start.
                std::size_t start = found - table > lookBack ? found - lookBack : table;
                std::size_t at = find(link, start, end);
                if (at == npos) {
                    // Nothing can be found from end on, so the remaining words give empty fields.
                    from = end;
                } else {
                    // Skips four characters after the "?", such as "uid=", without checking them.
                    std::size_t id = at + link.size() + 4;
                    std::size_t key = find("category", id, end);
                    if (key != npos && key > id) {
                        // Leaves out the character before "category": "11&category" gives "11".
                        out += page.substr(id, key - 1 - id);
                    }
                    from = at;
                }
            }
            out += '\x01';
        }
        table = next;
    }
    return result;
}

}  // namespace heron::testing
