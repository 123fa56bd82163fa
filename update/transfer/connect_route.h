// Connection routes: requests for one server and port are connected to
// another endpoint, while the address and the Host header stay as they are.
// This is how a site's saved pages are replayed from a local server without
// touching the addresses that a plug-in builds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arvendel::transfer {

struct ConnectRoute {
    // The server and port that the route applies to; empty or 0: any.
    std::string fromHost;
    std::uint16_t fromPort = 0;
    // Where the connection goes instead; empty or 0: the address's own.
    std::string toHost;
    std::uint16_t toPort = 0;
};

// "HOST1:PORT1:HOST2:PORT2"; any of the four may be empty, and a host that
// is an IPv6 address stands in brackets. nullopt when the text has another
// form or a port is not a number from 1 to 65535.
std::optional<ConnectRoute> ParseConnectRoute(std::string_view text);

// The first route that applies to server:port (hosts compared without regard
// to case), or nullptr.
const ConnectRoute* FindConnectRoute(const std::vector<ConnectRoute>& routes,
                                     std::string_view server, std::uint16_t port);

// Where a connection to server:port goes under `routes`.
struct ConnectTarget {
    std::string host;
    std::uint16_t port = 80;
    // Whether a route applied (the Host header must then name the original).
    bool routed = false;
};
ConnectTarget RouteConnection(const std::vector<ConnectRoute>& routes, std::string_view server,
                              std::uint16_t port);

// Whether this build's backend takes a route for an https address. libcurl
// checks the certificate against the address's own name wherever the
// connection goes; WinInet checks it against the name it connects to, so on
// Windows such a request could never be verified and is refused.
bool RoutesTakeHttps();

// The value of the Host header for server:port: the server (an IPv6 address
// in brackets), followed by ":port" unless the port is 80.
std::string HostHeaderValue(std::string_view server, std::uint16_t port);

}  // namespace arvendel::transfer
