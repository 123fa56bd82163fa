/*
 * Checks the request builders by exact comparison of all four outputs: address, verb, headers and
 * body. CallRequest supplies the output buffers to each builder and returns what was written, and
 * ExpectGet compares it. The builders that take a host run against every entry of kHosts, so an
 * address sized or offset for one host length would show up.
 */
#include "cover_requests.h"

#include <gtest/gtest.h>

#include <string>

#include "core_hosts.h"
#include "cover_calls.h"

namespace heron {
namespace {

using testing::BuildImageRequest;
using testing::BuildListCoversRequest;
using testing::BuildSearchCoversRequest;
using testing::CallRequest;
using testing::RequestOutputs;

// Hosts of several lengths: nothing may depend on one.
const std::string kHosts[] = {"covers.example.o", "www.heron-covers-archive.co.uk", "h"};

// Verb 1 and an empty body are common to all requests here, the empty one included, so callers
// pass only the address and headers.
void ExpectGet(const RequestOutputs& out, const std::string& url, const std::string& headers) {
    EXPECT_EQ(out.url, url);
    EXPECT_EQ(out.verb, 1);
    EXPECT_EQ(out.headers, headers);
    EXPECT_EQ(out.body, "");
}

TEST(CoverRequestsTest, EmptyRequestFetchesNothing) {
    ExpectGet(CallRequest(BuildEmptyRequest), "", "");
}

struct LetterCase {
    const char* letter;
    const char* pattern;  // what follows "pattern="
};

TEST(CoverRequestsTest, ListRequestRaisesOnlyTheFirstAsciiLetter) {
    // Only the first character survives: "beatles" gives "B". The backtick and "{" are the ASCII
    // neighbours of "a" and "z", so they catch a range check that is off by one. Bytes from 0x80
    // up must pass unchanged, also where char is signed, and an empty letter leaves the pattern
    // empty.
    const LetterCase cases[] = {
        {"b", "B"},       {"beatles", "B"},  {"z", "Z"},    {"a", "A"}, {"M", "M"},
        {"7", "7"},       {"#", "#"},        {"`", "`"},    {"{", "{"}, {"\xE4", "\xE4"},
        {"\xFF", "\xFF"}, {"\x80x", "\x80"}, {"bB c", "B"}, {"", ""},
    };
    for (const std::string& host : kHosts) {
        for (const LetterCase& c : cases) {
            RequestOutputs out =
                CallRequest([&](char* url, std::int32_t* verb, char* headers, char* body) {
                    BuildListCoversRequest(host, c.letter, url, verb, headers, body);
                });
            ExpectGet(out, "http://" + host + "/list.php?category=audio&pattern=" + c.pattern,
                      "Referer: http://" + host + "/main.php?category=audio");
        }
    }
}

struct TextCase {
    const char* text;
};

TEST(CoverRequestsTest, SearchAndViewRequestsTakeTheTextUnchanged) {
    // Nothing is percent-encoded or cut: spaces, "&", "#" and an existing "%20" reach the address
    // as they stand.
    const TextCase cases[] = {
        {"abba"}, {"pink floyd & the wall"}, {""}, {"a%20b?c=d#e"}, {"\xE4\xF6\xFC"}};
    for (const std::string& host : kHosts) {
        for (const TextCase& c : cases) {
            std::string text = c.text;
            ExpectGet(
                CallRequest([&](char* url, std::int32_t* verb, char* headers, char* body) {
                    BuildSearchCoversRequest(host, c.text, url, verb, headers, body);
                }),
                "http://" + host + "//search.php?action=search&what=" + text + "&category=audio",
                "Referer: http://" + host + "/index_ie.php");
            ExpectGet(CallRequest([&](char* url, std::int32_t* verb, char* headers, char* body) {
                          BuildImageRequest(host, c.text, url, verb, headers, body);
                      }),
                      "http://" + host + "/view.php?uid=" + text + "&category=audio", "");
        }
    }
}

}  // namespace
}  // namespace heron
