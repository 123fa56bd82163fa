// The saved pages of the three sites (tests/pages), as a server sends them.
#pragma once

#include <string>

namespace arvendel::sitehost::testing {

// The body of a saved page, with "@HERON_HOST@" replaced by the cover
// site's configured host name.
std::string SavedPage(const std::string& name);

// A response of status 200 with the body and its length.
std::string OkResponse(const std::string& body, const std::string& contentType = "text/html");

// A "302 Found" response leading to `location`.
std::string RedirectResponse(const std::string& location);

}  // namespace arvendel::sitehost::testing
