// A follow-up address as the engine needs it: absolute. Plug-ins build
// absolute addresses, but an image address is copied from the page as it
// stands there, and a redirect's Location may be relative too.
#pragma once

#include <string>
#include <string_view>

namespace arvendel::sitehost {

// `reference` resolved against the address of the page it came from:
// unchanged when it has a scheme ("http://..."); "//server/path" takes the
// page's scheme, "/path" its scheme and server, "?query" its path, and any
// other text is taken relative to the page's folder.
std::string ResolveAddress(std::string_view pageAddress, std::string_view reference);

}  // namespace arvendel::sitehost
