// A body served the way a static file server serves a file: whole, or the
// byte ranges a request asks for, checked against the body's ETag when the
// request carries "If-Range". It can also cut the body off, as a broken line
// would.
//
//     server.Enqueue(RangedReply({Pattern(1000), "\"v1\""}));
//     ... a request with "Range: bytes=100-199" gets a 206 with those bytes ...
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "http_test_server.h"

namespace arvendel::testsupport {

struct RangedBody {
    std::string bytes;
    // The ETag line's value, quotes included ("\"v1\""); empty for no line.
    std::string etag{};
    // false: every request gets the whole body, as from a server that does
    // not serve ranges.
    bool servesRanges = true;
    // Set: only this many bytes of the answer's body are sent before the
    // connection closes, whatever length the header announced.
    std::optional<std::size_t> cutAfter{};
    // The Last-Modified line's value; empty for no line. An If-Range equal
    // to it matches as the ETag does.
    std::string lastModified{};
};

// The answer to `request` (its header block; a body after it is ignored):
// - no Range line, one that is not "bytes=" with well-formed ranges, or an
//   If-Range that is neither the ETag (a weak ETag never matches) nor the
//   Last-Modified date: 200, whole;
// - one satisfiable range: 206 with a Content-Range line;
// - several: 206 as multipart/byteranges, one part per satisfiable range;
// - none satisfiable: 416 with "Content-Range: bytes */SIZE".
std::string RangedAnswer(std::string_view request, const RangedBody& body);

// A reply that answers each request with RangedAnswer.
ScriptedReply RangedReply(RangedBody body);

// The boundary of the multipart answers.
inline constexpr std::string_view kRangeBoundary = "arvendel-range-boundary";

}  // namespace arvendel::testsupport
