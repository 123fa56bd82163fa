/*
 * Builds the HTTP answer to a request for a body of which byte ranges may be asked. RangedAnswer
 * looks up the Range and If-Range lines, has the range text turned into inclusive spans clamped to
 * the body, and picks the status by how many spans come back. No span list at all means 200 with
 * the whole body, while an empty list means 416, so the two must stay distinct. The answers all go
 * through one function that adds the common header lines and applies the cut. RangedReply wraps
 * this as a callback, so the answer is worked out when a request is there.
 */
#include "ranged_body.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <vector>

namespace arvendel::testsupport {

namespace {

// Both ends are inclusive offsets with first <= last < size, so the length is last - first + 1.
struct Span {
    std::uint64_t first;
    std::uint64_t last;
};

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
        text.remove_suffix(1);
    }
    return text;
}

// The value of the first header line called `name`; nullopt when absent.
std::optional<std::string_view> Header(std::string_view request, std::string_view name) {
    // Searching stops at the blank line, so text in a request body cannot pass for a header.
    // Without a blank line, substr takes the whole text.
    const std::size_t headEnd = request.find("\r\n\r\n");
    request = request.substr(0, headEnd);
    // Starts at the first line feed, which skips the request line. `position` stays on the line
    // feed before the line to be read next.
    std::size_t position = request.find('\n');
    while (position != std::string_view::npos && position < request.size()) {
        const std::size_t end = request.find('\n', position + 1);
        const std::string_view line = request.substr(position + 1, end - position - 1);
        position = end;
        const std::size_t colon = line.find(':');
        // The colon's place is compared first: it rules out lines without one and ensures that the
        // line is at least as long as `name` before std::equal reads it. It also keeps "If-Range"
        // from matching "Range".
        if (colon == name.size() &&
            std::equal(name.begin(), name.end(), line.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            return Trim(line.substr(colon + 1));
        }
    }
    return std::nullopt;
}

// At most 18 digits are taken, so the value stays below 10^18 and cannot overflow 64 bits. Empty
// text gives nullopt, which is how Spans sees a bound left out, as in "7-".
std::optional<std::uint64_t> Number(std::string_view digits) {
    if (digits.empty() || digits.size() > 18) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

// The satisfiable spans of a "bytes=" value over a body of `size` bytes;
// nullopt when the value is not well formed (the line is then ignored).
std::optional<std::vector<Span>> Spans(std::string_view value, std::uint64_t size) {
    constexpr std::string_view kUnit = "bytes=";
    if (value.substr(0, kUnit.size()) != kUnit) {
        return std::nullopt;
    }
    value.remove_prefix(kUnit.size());
    std::vector<Span> spans;
    // One range per pass. With size 10, "0-1, 6-7,20-30" gives {0,1} and {6,7}; the third starts
    // past the end and is dropped without making the value malformed.
    for (;;) {
        const std::size_t comma = value.find(',');
        const std::string_view rangeText = Trim(value.substr(0, comma));
        const std::size_t dash = rangeText.find('-');
        if (dash == std::string_view::npos) {
            return std::nullopt;
        }
        const std::optional<std::uint64_t> first = Number(rangeText.substr(0, dash));
        const std::optional<std::uint64_t> last = Number(rangeText.substr(dash + 1));
        if (!first && !last) {
            return std::nullopt;
        }
        if (!first) {
            // "-N": the last N bytes.
            if (*last > 0 && size > 0) {
                // With size 10, "-3" gives {7,9}. The min keeps the subtraction from wrapping
                // below zero: "-20" gives {0,9}.
                spans.push_back({size - std::min(*last, size), size - 1});
            }
        } else if (last && *last < *first) {
            return std::nullopt;
        } else if (*first < size) {
            // *first < size implies size >= 1, so size - 1 cannot wrap. With size 10, "8-100" is
            // clamped to {8,9}.
            spans.push_back({*first, last ? std::min(*last, size - 1) : size - 1});
        }
        if (comma == std::string_view::npos) {
            return spans;
        }
        value.remove_prefix(comma + 1);
    }
}

std::string ContentRange(const Span& span, std::uint64_t size) {
    return "Content-Range: bytes " + std::to_string(span.first) + "-" + std::to_string(span.last) +
           "/" + std::to_string(size);
}

std::string Answer(std::string_view status, std::vector<std::string> lines, const RangedBody& body,
                   std::string_view content) {
    // Taken before the cut below, so a cut answer still announces the full length.
    lines.push_back("Content-Length: " + std::to_string(content.size()));
    if (!body.etag.empty()) {
        lines.push_back("ETag: " + body.etag);
    }
    if (!body.lastModified.empty()) {
        lines.push_back("Last-Modified: " + body.lastModified);
    }
    if (body.servesRanges) {
        lines.push_back("Accept-Ranges: bytes");
    }
    if (body.cutAfter) {
        content = content.substr(0, *body.cutAfter);
    }
    return HttpResponse(status, lines, content);
}

}  // namespace

std::string RangedAnswer(std::string_view request, const RangedBody& body) {
    const std::string_view whole = body.bytes;
    const std::uint64_t size = whole.size();
    const std::optional<std::string_view> range = Header(request, "Range");
    const std::optional<std::string_view> ifRange = Header(request, "If-Range");
    // Without If-Range the range applies. The empty checks keep an empty If-Range value from
    // matching a body that has no ETag or date.
    const bool current =
        !ifRange || (!body.etag.empty() && body.etag.rfind("W/", 0) != 0 && *ifRange == body.etag) ||
        (!body.lastModified.empty() && *ifRange == body.lastModified);
    std::optional<std::vector<Span>> spans;
    if (body.servesRanges && range && current) {
        spans = Spans(*range, size);
    }
    if (!spans) {
        return Answer("HTTP/1.1 200 OK", {}, body, whole);
    }
    if (spans->empty()) {
        return Answer("HTTP/1.1 416 Range Not Satisfiable",
                      {"Content-Range: bytes */" + std::to_string(size)}, body, "");
    }
    if (spans->size() == 1) {
        const Span& span = spans->front();
        return Answer("HTTP/1.1 206 Partial Content", {ContentRange(span, size)}, body,
                      whole.substr(span.first, span.last - span.first + 1));
    }
    std::string parts;
    for (const Span& span : *spans) {
        // The line break that ends each part's content belongs to the delimiter that follows it,
        // not to the content.
        parts += "--" + std::string(kRangeBoundary) + "\r\n";
        parts += "Content-Type: application/octet-stream\r\n";
        parts += ContentRange(span, size) + "\r\n\r\n";
        parts += whole.substr(span.first, span.last - span.first + 1);
        parts += "\r\n";
    }
    parts += "--" + std::string(kRangeBoundary) + "--\r\n";
    return Answer("HTTP/1.1 206 Partial Content",
                  {"Content-Type: multipart/byteranges; boundary=" + std::string(kRangeBoundary)},
                  body, parts);
}

ScriptedReply RangedReply(RangedBody body) {
    ScriptedReply reply;
    // The callback owns the body, since RangedAnswer only views it and may run long after the
    // caller's copy is gone.
    reply.answer = [body = std::move(body)](std::string_view request) {
        return RangedAnswer(request, body);
    };
    return reply;
}

}  // namespace arvendel::testsupport
