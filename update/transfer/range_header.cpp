/*
 * Builds a request's extra header text by appending the range lines to the caller's own headers.
 */
#include <string>

#include "http_backend.h"

namespace arvendel::transfer {

std::string RequestHeaderText(const HttpRequestDescription& request) {
    if (!request.range) {
        return request.headers;
    }
    std::string lines = request.headers;
    // Without this line end "Range:" would run on into the caller's last header; empty headers
    // need none, as it would make an empty line.
    if (!lines.empty() && lines.back() != '\n') {
        lines += "\r\n";
    }
    lines += "Range: bytes=" + std::to_string(request.range->first) + "-";
    if (request.range->last) {
        lines += std::to_string(*request.range->last);
    }
    lines += "\r\n";
    if (!request.ifRange.empty()) {
        lines += "If-Range: " + request.ifRange + "\r\n";
    }
    return lines;
}

}  // namespace arvendel::transfer
