#include "connect_route.h"

#include <algorithm>

#include "text_case.h"
#include "url_split.h"

namespace arvendel::transfer {

namespace {

// One host field at the start of `text`, up to the ':' that ends it; an IPv6
// address in brackets may hold colons. False when the brackets are not closed
// or the field does not end at a ':' (or the end, when `last`).
bool TakeHost(std::string_view& text, std::string& host, bool last) {
    std::size_t end = 0;
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) {
            return false;
        }
        host = std::string(text.substr(1, close - 1));
        end = close + 1;
    } else {
        end = std::min(text.find(':'), text.size());
        host = std::string(text.substr(0, end));
    }
    if (end == text.size()) {
        text = {};
        return last;
    }
    if (text[end] != ':') {
        return false;
    }
    text.remove_prefix(end + 1);
    return true;
}

// One port field up to the next ':' (or the end, when `last`); empty is 0.
bool TakePort(std::string_view& text, std::uint16_t& port, bool last) {
    const std::size_t end = std::min(text.find(':'), text.size());
    const std::string_view digits = text.substr(0, end);
    if (last != (end == text.size())) {
        return false;
    }
    text.remove_prefix(last ? end : end + 1);
    port = digits.empty() ? 0 : ParsePort(digits);
    return digits.empty() || port != 0;
}

}  // namespace

std::optional<ConnectRoute> ParseConnectRoute(std::string_view text) {
    ConnectRoute route;
    if (!TakeHost(text, route.fromHost, false) || !TakePort(text, route.fromPort, false) ||
        !TakeHost(text, route.toHost, false) || !TakePort(text, route.toPort, true)) {
        return std::nullopt;
    }
    return route;
}

const ConnectRoute* FindConnectRoute(const std::vector<ConnectRoute>& routes,
                                     std::string_view server, std::uint16_t port) {
    for (const ConnectRoute& route : routes) {
        if ((route.fromHost.empty() || EqualsNoCase(route.fromHost, server)) &&
            (route.fromPort == 0 || route.fromPort == port)) {
            return &route;
        }
    }
    return nullptr;
}

ConnectTarget RouteConnection(const std::vector<ConnectRoute>& routes, std::string_view server,
                              std::uint16_t port) {
    const ConnectRoute* route = FindConnectRoute(routes, server, port);
    if (route == nullptr) {
        return {std::string(server), port, false};
    }
    return {route->toHost.empty() ? std::string(server) : route->toHost,
            route->toPort == 0 ? port : route->toPort, true};
}

std::string HostHeaderValue(std::string_view server, std::uint16_t port) {
    std::string value = server.find(':') == std::string_view::npos
                            ? std::string(server)
                            : "[" + std::string(server) + "]";
    if (port != 80) {
        value += ":" + std::to_string(port);
    }
    return value;
}

}  // namespace arvendel::transfer
