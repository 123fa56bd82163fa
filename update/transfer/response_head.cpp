/*
 * Turns a header block into a ResponseHead: the lengths, the content range and a validator for the
 * body. ReadResponseHead fetches each value through HeaderValue and passes it to a strict check or
 * parser, where a missing header arrives as empty text and is refused like a malformed one.
 * SameBodyAs compares two validators built this way.
 */
#include "response_head.h"

#include <limits>

#include "header_block.h"

namespace arvendel::transfer {

bool IsUsableEntityTag(std::string_view text) {
    // A weak tag such as W/"a" fails here, since it does not begin with a quote.
    if (text.size() < 2 || text.size() > kLongestValidator || text.front() != '"' ||
        text.back() != '"') {
        return false;
    }
    for (const char c : text.substr(1, text.size() - 2)) {
        const auto code = static_cast<unsigned char>(c);
        if (code < 0x21 || code == '"' || code == 0x7F) {
            return false;
        }
    }
    return true;
}

bool IsUsableDate(std::string_view text) {
    if (text.empty() || text.size() > kLongestValidator) {
        return false;
    }
    for (const char c : text) {
        if (c < 0x20 || c > 0x7E) {
            return false;
        }
    }
    return true;
}

// Text and kind must match first. Two known lengths then decide; if either is unknown, an entity
// tag is enough but a date is not.
bool BodyValidator::SameBodyAs(const BodyValidator& other) const {
    if (Empty() || text != other.text || entityTag != other.entityTag) {
        return false;
    }
    if (completeLength && other.completeLength) {
        return *completeLength == *other.completeLength;
    }
    return entityTag;
}

std::optional<std::uint64_t> ParseDecimal(std::string_view digits) {
    if (digits.empty()) {
        return std::nullopt;
    }
    constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so that the next value cannot wrap: after 1844674407370955161
        // a digit of 5 still fits and a 6 is refused.
        if (value > (kMost - digit) / 10) {
            return std::nullopt;
        }
        value = value * 10 + digit;
    }
    return value;
}

std::optional<ContentRange> ParseContentRange(std::string_view value) {
    constexpr std::string_view kUnit = "bytes ";
    if (value.substr(0, kUnit.size()) != kUnit) {
        return std::nullopt;
    }
    value.remove_prefix(kUnit.size());
    const std::size_t dash = value.find('-');
    const std::size_t slash = value.find('/');
    if (dash == std::string_view::npos || slash == std::string_view::npos || slash < dash) {
        return std::nullopt;
    }
    const std::optional<std::uint64_t> first = ParseDecimal(value.substr(0, dash));
    const std::optional<std::uint64_t> last = ParseDecimal(value.substr(dash + 1, slash - dash - 1));
    if (!first || !last || *last < *first) {
        return std::nullopt;
    }
    ContentRange range{*first, *last, std::nullopt};
    const std::string_view complete = value.substr(slash + 1);
    if (complete != "*") {
        range.completeLength = ParseDecimal(complete);
        // last counts from 0, so a complete length of 100 allows 99 at most.
        if (!range.completeLength || *range.completeLength <= *last) {
            return std::nullopt;
        }
    }
    return range;
}

ResponseHead ReadResponseHead(std::string_view block) {
    ResponseHead head;
    head.contentLength = ParseDecimal(HeaderValue(block, "Content-Length"));
    head.contentRange = ParseContentRange(HeaderValue(block, "Content-Range"));
    // Beside a Content-Range, Content-Length covers just the part sent, so the whole length comes
    // from the range and stays unset for "*".
    head.completeLength =
        head.contentRange ? head.contentRange->completeLength : head.contentLength;
    const std::string entityTag = HeaderValue(block, "ETag");
    if (IsUsableEntityTag(entityTag)) {
        head.validator.text = entityTag;
        head.validator.entityTag = true;
    } else if (const std::string date = HeaderValue(block, "Last-Modified");
               IsUsableDate(date) && head.completeLength) {
        // A date is kept only with a known complete length, because SameBodyAs never accepts a
        // date without one.
        head.validator.text = date;
    }
    head.validator.completeLength = head.completeLength;
    return head;
}

}  // namespace arvendel::transfer
