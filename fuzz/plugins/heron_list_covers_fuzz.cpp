// Fuzz target: ListCovers and SearchCovers of wcc_heron. The first input byte
// is the first character of `letter`, the rest the page. Checks the bounds of
// cover_plugin_abi.h, that all four request outputs and auxValue are written,
// that both exports give the same, and that this is what the plain reading of
// the rules (plain_cover_list.h) gives, and the shapes of the results: a
// next-page address only where the next-page marker stands, in the list
// address's form with at most five characters of page number; cover records
// of five fields, only the last possibly cut short after its title.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "cover_plugin_abi.h"
#include "fuzz_check.h"
#include "output_buffer.h"
#include "plain_cover_list.h"

namespace {

constexpr std::int32_t kIntSentinel = 0x5A5A5A5A;
constexpr char kSeparator = '\x01';
constexpr std::string_view kNextPageMarker = "\">Weiter ></a><br><br>";
constexpr std::string_view kTableMarker =
    "<table width=100%  align=center border=0 cellspacing=0 cellpadding=0 height=44>";

struct ListResult {
    std::string coverList;
    std::string url;
    bool operator==(const ListResult&) const = default;
};

template <class List>
ListResult CallList(List list, const fuzz::Page& page, const char* letter) {
    const std::size_t hostLength = std::string_view(GetHost()).size();
    fuzz::OutputBuffer coverList(5 * page.size());
    fuzz::OutputBuffer url(hostLength + 52);
    fuzz::OutputBuffer headers(0);
    fuzz::OutputBuffer body(0);
    std::int32_t verb = kIntSentinel;
    std::int32_t auxValue = kIntSentinel;

    FUZZ_CHECK(list(page.c_str(), letter, coverList.data(), url.data(), &verb, headers.data(),
                    body.data(), &auxValue));
    FUZZ_CHECK(verb == 1);
    FUZZ_CHECK(auxValue == 0);
    FUZZ_CHECK(headers.Text().empty());
    FUZZ_CHECK(body.Text().empty());
    return {std::string(coverList.Text()), std::string(url.Text())};
}

char UpperCase(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The letter is a text of its own, so that a read past its first
    // character is seen.
    const fuzz::Page letter(data, 1);
    const fuzz::Page page(data + 1, size - 1);
    const ListResult listed = CallList(ListCovers, page, letter.c_str());
    FUZZ_CHECK(CallList(SearchCovers, page, letter.c_str()) == listed);
    const heron::testing::Reference plain =
        heron::testing::ReadPlainly(GetHost(), page.view(), UpperCase(letter.c_str()[0]));
    FUZZ_CHECK(listed.coverList == plain.coverList);
    FUZZ_CHECK(listed.url == plain.url);

    const std::string_view text = page.view();
    if (!listed.url.empty()) {
        FUZZ_CHECK(text.find(kNextPageMarker) != std::string_view::npos);
        if (letter.size() == 1) {
            const std::string prefix =
                std::string("http://") + GetHost() +
                "/list.php?category=audio&pattern=" + UpperCase(letter.c_str()[0]) + "&page=";
            FUZZ_CHECK(listed.url.starts_with(prefix));
            FUZZ_CHECK(listed.url.size() - prefix.size() <= 5);
        }
    }

    std::string_view covers = listed.coverList;
    if (!covers.empty()) {
        // No cover begins at the very first character.
        FUZZ_CHECK(text.find(kTableMarker, 1) != std::string_view::npos);
    }
    if (text.find(kSeparator) == std::string_view::npos) {
        // Every field is ended by 0x01, and only the last record is short.
        std::size_t separators = 0;
        for (char c : covers) {
            separators += c == kSeparator;
        }
        FUZZ_CHECK(covers.empty() || covers.back() == kSeparator);
        FUZZ_CHECK(separators % 5 <= 1);
        FUZZ_CHECK((separators + 4) / 5 <= fuzz::CountOccurrences(text, kTableMarker));
        // Every field, title or scan id, is a stretch of the page.
        for (std::size_t begin = 0; begin < covers.size();) {
            const std::size_t end = covers.find(kSeparator, begin);
            FUZZ_CHECK(text.find(covers.substr(begin, end - begin)) != std::string_view::npos);
            begin = end + 1;
        }
    }
    return 0;
}
