// Calls the cover parsers and request builders with output buffers that start
// out full of garbage, and hands back what they wrote, so that a test sees
// whether every output was set. Works with the core functions (host bound by
// a lambda) and with the exports bound from the built plug-in alike.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "output_buffer.h"

namespace heron::testing {

using plugins::testsupport::OutputBuffer;

inline constexpr std::int32_t kGarbage = 0x5A5A5A5A;

struct RequestOutputs {
    std::string url, headers, body;
    std::int32_t verb = kGarbage;
};

struct ListOutputs {
    bool result = false;
    std::string coverList, url, headers, body;
    std::int32_t verb = kGarbage;
    std::int32_t auxValue = kGarbage;
};

struct ImageOutputs {
    bool result = true;
    std::string url, headers, body;
    std::int32_t verb = kGarbage;
};

// `build` takes (url, verb, headers, body).
template <typename Build>
RequestOutputs CallRequest(Build build, std::size_t bufferSize = 1 << 12) {
    OutputBuffer url(bufferSize), headers(bufferSize), body(bufferSize);
    RequestOutputs out;
    build(url.data(), &out.verb, headers.data(), body.data());
    out.url = url.Text();
    out.headers = headers.Text();
    out.body = body.Text();
    return out;
}

// `list` has ListCovers' parameter list.
template <typename List>
ListOutputs CallList(List list, const char* page, const char* letter,
                     std::size_t listSize = 1 << 16) {
    OutputBuffer coverList(listSize), url(1 << 12), headers(1 << 12), body(1 << 12);
    ListOutputs out;
    out.result = list(page, letter, coverList.data(), url.data(), &out.verb, headers.data(),
                      body.data(), &out.auxValue);
    out.coverList = coverList.Text();
    out.url = url.Text();
    out.headers = headers.Text();
    out.body = body.Text();
    return out;
}

// `image` has GetImageURL's parameter list.
template <typename Image>
ImageOutputs CallImage(Image image, const char* page, std::size_t bufferSize = 1 << 16) {
    OutputBuffer url(bufferSize), headers(bufferSize), body(bufferSize);
    ImageOutputs out;
    out.result = image(page, url.data(), &out.verb, headers.data(), body.data());
    out.url = url.Text();
    out.headers = headers.Text();
    out.body = body.Text();
    return out;
}

}  // namespace heron::testing
