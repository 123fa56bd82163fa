// A follow-up address as the engine needs it: absolute. A redirect's Location
// may be relative, and so may an address copied from a page as it stands
// there.
#pragma once

#include <string>
#include <string_view>

namespace arvendel::transfer {

// `reference` resolved against the address of the page it came from:
// unchanged when it has a scheme ("http://..."); "//server/path" takes the
// page's scheme, "/path" its scheme and server, "?query" its path, and any
// other text is taken relative to the page's folder.
std::string ResolveAddress(std::string_view pageAddress, std::string_view reference);

}  // namespace arvendel::transfer
