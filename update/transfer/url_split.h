// Splitting an absolute address into server, port and object.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace arvendel::transfer {

struct UrlParts {
    // Empty when the address has no "scheme://server" form or a bad port;
    // connecting to an empty server then fails as a network failure.
    std::string server;
    // Path and query as they appear in the address, "/" when the address has
    // none. A fragment is dropped: it never goes on the wire.
    std::string object = "/";
    // 80, or 443 for a secure address, when the address names none.
    std::uint16_t port = 80;
    // The address says "https://": the request goes over TLS.
    bool secure = false;
};

UrlParts SplitUrl(std::string_view url);

// The scheme of an absolute address, as it is written ("http", "HTTPS");
// empty when the address has no "scheme://".
std::string_view UrlScheme(std::string_view url);
// Whether the scheme is `scheme`, compared without regard to case.
bool HasScheme(std::string_view url, std::string_view scheme);

// The port that `digits` spell; 0 when they are not a number from 1 to 65535.
std::uint16_t ParsePort(std::string_view digits);

}  // namespace arvendel::transfer
