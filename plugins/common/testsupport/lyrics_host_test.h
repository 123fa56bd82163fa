// The tests of a built lyrics plug-in loaded as the host loads it, run
// through the bound exports. A plug-in's test program links the
// lyrics_host_test objects and instantiates LyricsHostTest with its own
// LyricsPluginFacts.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace plugins::testsupport {

// A plug-in's library, its host, and what its exports give for one request
// and for a song page and a list page of its site.
struct LyricsPluginFacts {
    const char* name;
    std::string libraryPath;
    std::string host;
    // The request for the title "My Song" by "The Band".
    std::string requestUrl;
    std::int32_t requestVerb;
    std::string songPage;
    std::string artist, album, title, lyrics;
    std::string listPage;
    // The beginning of the list that the list page gives.
    std::string firstListAddress;
};

class LyricsHostTest : public ::testing::TestWithParam<LyricsPluginFacts> {};

}  // namespace plugins::testsupport
