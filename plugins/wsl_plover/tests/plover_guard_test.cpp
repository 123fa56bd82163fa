// Every truncated prefix of a redirect, a print page and a results page,
// placed so that its NUL is the last readable byte: a parser that looks one
// byte too far faults.
#include <gtest/gtest.h>

#include <string>

#include "lyrics_checks.h"
#include "plover_lyrics.h"
#include "plover_pages.h"
#include "plugin_hosts.h"

namespace plover {
namespace {

struct GuardCase {
    const char* name;
    std::string page;
};

class PloverGuardTest : public ::testing::TestWithParam<GuardCase> {};

TEST_P(PloverGuardTest, NoPrefixIsReadPastItsNul) {
    const plugins::testsupport::UrlRoom room{std::string(PLOVER_HOST).size(), 19, 1};
    plugins::testsupport::ExpectEveryPrefixReadWithinItsNul(ReadLyricsPage, GetParam().page, room);
}

INSTANTIATE_TEST_SUITE_P(Pages, PloverGuardTest,
                         ::testing::Values(GuardCase{"Redirect", testing::kSongRedirect},
                                           GuardCase{"SearchRedirect",
                                                     testing::RedirectTo("index.php?search=x")},
                                           GuardCase{"PrintPage", testing::kPrintPage},
                                           GuardCase{"ResultsPage", testing::kResultsPage}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plover
