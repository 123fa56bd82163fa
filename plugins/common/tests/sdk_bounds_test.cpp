// The bounds that the SDK headers give hosts, where they are computed rather
// than stated.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "lyrics_plugin_abi.h"

namespace {

TEST(LyricsUrlSizeTest, NeverExceedsTheBoundForAnyPage) {
    const std::uint64_t host = 20;
    struct Case {
        const char* name;
        std::string page;
    };
    const Case cases[] = {
        {"empty", ""},
        {"no tag close", std::string(10000, 'a')},
        {"closes every 10 characters",
         [] {
             std::string page;
             for (int i = 0; i < 1000; ++i) {
                 page += "<a href=\">";
             }
             return page;
         }()},
        {"one close at the end", std::string(5000, 'a') + "\">"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::uint64_t entries = c.page.size() / 50 + 1;
        const std::uint64_t anyPage = (entries + 1) * (c.page.size() + host + 19);
        const std::uint64_t room = LyricsUrlSize(c.page.c_str(), host);
        EXPECT_LE(room, anyPage);
        // Always room for every entry's address.
        EXPECT_GE(room, (entries + 1) * (host + 19));
    }
    // Closes close together: about the page's length besides the entries.
    std::string closed;
    for (int i = 0; i < 1000; ++i) {
        closed += "<a href=\">";
    }
    EXPECT_LE(LyricsUrlSize(closed.c_str(), host),
              2 * closed.size() + (closed.size() / 50 + 2) * (host + 19) + 1);
}

}  // namespace
