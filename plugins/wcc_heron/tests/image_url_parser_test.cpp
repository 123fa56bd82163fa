/*
 * Checks that ParseImageUrl finds the first header end marker, skips 12 characters and takes
 * everything up to the next quote as the image address. Pages cut at each of these stages must
 * give no address.
 */
#include "image_url_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "cover_calls.h"
#include "heron_pages.h"

namespace heron {
namespace {

using testing::CallImage;
using testing::ImageOutputs;
using testing::ViewPage;

struct ImageCase {
    const char* name;
    // Owns its text, since many pages are built from temporaries.
    std::string page;
    bool found;
    std::string url;
};

TEST(ImageUrlParserTest, AddressAfterTheHeaderEnd) {
    const std::string marker = "<!-- end header -->";
    // In a ViewPage the 12 skipped characters are the line break (2) and the img tag up to its
    // opening quote (10). With 11 characters left, the skip itself would pass the terminating NUL.
    const ImageCase cases[] = {
        {"absolute address", ViewPage("http://img.example/scans/1234.jpg"), true,
         "http://img.example/scans/1234.jpg"},
        {"relative address", ViewPage("/scans/1 2&x.jpg"), true, "/scans/1 2&x.jpg"},
        {"empty address", ViewPage(""), true, ""},
        {"12 skipped characters may hold a quote", marker + "\"\"\"\"\"\"\"\"\"\"\"\"a\"", true,
         "a"},
        {"only the first header end", marker + "123456789012a\"" + marker + "123456789012b\"", true,
         "a"},
        {"no header end", "HTTP/1.1 200 OK\r\n\r\n<img src=\"x.jpg\">", false, ""},
        {"no closing quote", marker + "123456789012http://x/y.jpg", false, ""},
        {"page ends 12 characters after the marker", marker + "123456789012", false, ""},
        {"page ends 11 characters after the marker", marker + "12345678901", false, ""},
        {"page ends at the marker", marker, false, ""},
        {"marker cut short", "<!-- end header --", false, ""},
        {"empty page", "", false, ""},
    };
    for (const ImageCase& c : cases) {
        ImageOutputs out = CallImage(ParseImageUrl, c.page.c_str());
        EXPECT_EQ(out.result, c.found) << c.name;
        EXPECT_EQ(out.url, c.url) << c.name;
        // Verb, headers and body are expected to be set even when no address is found.
        EXPECT_EQ(out.verb, 1) << c.name;
        EXPECT_EQ(out.headers, "") << c.name;
        EXPECT_EQ(out.body, "") << c.name;
    }
}

}  // namespace
}  // namespace heron
