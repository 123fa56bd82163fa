// The figures of a response's header block that byte ranges and resumed
// downloads rely on: its lengths, the span a 206 brings, and what tells one
// version of the body from another on the server.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace arvendel::transfer {

// A 206's "Content-Range: bytes FIRST-LAST/COMPLETE": the bytes it brings,
// both ends included, and the length of the whole body ("*": not known).
struct ContentRange {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::optional<std::uint64_t> completeLength{};
    bool operator==(const ContentRange& other) const {
        return first == other.first && last == other.last &&
               completeLength == other.completeLength;
    }
};

// The longest validator text taken; a longer one counts as none.
inline constexpr std::size_t kLongestValidator = 256;

// What names one version of a body, for an "If-Range" line and for telling
// later whether the server still has the same body: a strong ETag; else the
// Last-Modified date together with the body's complete length (a date alone
// does not tell two bodies of one second apart). A weak ETag is never used:
// a server does not honour it in If-Range. Only visible characters are
// taken, so that the text can go out again in a request line unchanged.
struct BodyValidator {
    // The ETag's value as it stands, quotes included, or else the date;
    // empty when the answer has no usable validator.
    std::string text{};
    // True: text is an ETag. False: a date, valid only with completeLength.
    bool entityTag = false;
    std::optional<std::uint64_t> completeLength{};

    bool Empty() const { return text.empty(); }
    // The same body: the same ETag, or the same date and complete length;
    // two complete lengths that are both known must agree in either case.
    bool SameBodyAs(const BodyValidator& other) const;
};

// The texts a validator may take: a strong entity tag (a quoted run of
// visible characters other than the quote), and a date of printable
// characters; either at most kLongestValidator characters.
bool IsUsableEntityTag(std::string_view text);
bool IsUsableDate(std::string_view text);

struct ResponseHead {
    // The Content-Length line, as 64 bits; nullopt when absent or malformed.
    std::optional<std::uint64_t> contentLength{};
    // The Content-Range line when it is a well-formed single "bytes" range.
    std::optional<ContentRange> contentRange{};
    // The whole body's length: a Content-Range's complete length when there
    // is such a line, else the Content-Length.
    std::optional<std::uint64_t> completeLength{};
    BodyValidator validator{};
};

// Reads the figures above out of a raw header block.
ResponseHead ReadResponseHead(std::string_view block);

// "bytes FIRST-LAST/COMPLETE" or "bytes FIRST-LAST/*" with FIRST <= LAST <
// COMPLETE; nullopt for anything else (a blank, a sign, a number beyond 64
// bits included).
std::optional<ContentRange> ParseContentRange(std::string_view value);

// A decimal number of at most 64 bits, digits only; nullopt otherwise.
std::optional<std::uint64_t> ParseDecimal(std::string_view digits);

}  // namespace arvendel::transfer
