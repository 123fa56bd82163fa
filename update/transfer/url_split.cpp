/*
 * Cuts an address into its secure flag, server, port and object, working on views of the caller's
 * text. SplitUrl settles the flag and the default port first, then the object, and fills in the
 * server last. Each early return therefore leaves the server empty, which is how a caller
 * recognises an address that could not be split.
 */
#include "url_split.h"

#include "text_case.h"

namespace arvendel::transfer {

// Returns 0 for a refused text, so a written 0 counts as refused too. Five digits reach at most
// 99999, which keeps the sum far from overflowing before the range check.
std::uint16_t ParsePort(std::string_view digits) {
    if (digits.empty() || digits.size() > 5) {
        return 0;
    }
    std::uint32_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return 0;
        }
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value <= 65535 ? static_cast<std::uint16_t>(value) : 0;
}

// The result points into the caller's text and is valid only as long as that is.
std::string_view UrlScheme(std::string_view url) {
    const std::size_t schemeEnd = url.find("://");
    return schemeEnd == std::string_view::npos ? std::string_view{} : url.substr(0, schemeEnd);
}

bool HasScheme(std::string_view url, std::string_view scheme) {
    return EqualsNoCase(UrlScheme(url), scheme);
}

UrlParts SplitUrl(std::string_view url) {
    UrlParts parts;
    const std::size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos || schemeEnd == 0) {
        return parts;
    }
    parts.secure = HasScheme(url, "https");
    const std::uint16_t defaultPort = parts.secure ? 443 : 80;
    parts.port = defaultPort;
    std::string_view rest = url.substr(schemeEnd + 3);
    if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
        rest = rest.substr(0, hash);
    }
    const std::size_t authorityEnd = rest.find_first_of("/?");
    std::string_view authority = rest.substr(0, authorityEnd);
    if (authorityEnd != std::string_view::npos) {
        const std::string_view object = rest.substr(authorityEnd);
        parts.object = object.front() == '?' ? "/" + std::string(object) : std::string(object);
    }
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority = authority.substr(at + 1);
    }
    std::string_view host = authority;
    std::string_view portDigits;
    if (!authority.empty() && authority.front() == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return parts;
        }
        host = authority.substr(1, close - 1);
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':') {
                return parts;
            }
            portDigits = after.substr(1);
            if (portDigits.empty()) {
                return parts;
            }
        }
    } else if (const std::size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
        host = authority.substr(0, colon);
        portDigits = authority.substr(colon + 1);
        // A colon without digits must be refused here, because the check further down takes empty
        // digits to mean that no port was named.
        if (portDigits.empty()) {
            return parts;
        }
    }
    if (!portDigits.empty()) {
        parts.port = ParsePort(portDigits);
        if (parts.port == 0) {
            // Undoes the 0 that ParsePort gave, so the port stays usable even though the server is
            // left empty.
            parts.port = defaultPort;
            return parts;
        }
    }
    parts.server = std::string(host);
    return parts;
}

}  // namespace arvendel::transfer
