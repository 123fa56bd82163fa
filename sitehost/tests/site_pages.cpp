/*
 * Supplies what the scripted server sends: a page read from the saved-pages folder with the
 * configured host name put in, and the 200 or 302 response built around a body or an address.
 */
#include "site_pages.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "http_test_server.h"
#include "plugin_hosts.h"

namespace arvendel::sitehost::testing {

std::string SavedPage(const std::string& name) {
    std::ifstream file(std::string(SITEHOST_PAGES) + "/" + name, std::ios::binary);
    if (!file) {
        throw std::runtime_error("no saved page " + name);
    }
    std::string page{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::string placeholder = "@HERON_HOST@";
    // The search goes on from where the host name was put in, not from behind it, so HERON_HOST
    // must not itself contain the placeholder or the loop would not end.
    for (std::size_t at = page.find(placeholder); at != std::string::npos;
         at = page.find(placeholder, at)) {
        page.replace(at, placeholder.size(), HERON_HOST);
    }
    return page;
}

std::string OkResponse(const std::string& body, const std::string& contentType) {
    return testsupport::HttpResponse(
        "HTTP/1.1 200 OK",
        {"Content-Type: " + contentType, "Content-Length: " + std::to_string(body.size())}, body);
}

std::string RedirectResponse(const std::string& location) {
    return testsupport::HttpResponse("HTTP/1.1 302 Found",
                                     {"Location: " + location, "Content-Length: 0"}, "");
}

}  // namespace arvendel::sitehost::testing
