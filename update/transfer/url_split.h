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
    std::uint16_t port = 80;
};

UrlParts SplitUrl(std::string_view url);

// The port that `digits` spell; 0 when they are not a number from 1 to 65535.
std::uint16_t ParsePort(std::string_view digits);

}  // namespace arvendel::transfer
