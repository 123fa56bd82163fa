/*
 * Builds an absolute address from a page address and a reference by keeping the leading part of
 * the page address that the reference leaves out. The forms are tested in turn, and each test
 * relies on the earlier ones having returned.
 */
#include "address_resolution.h"

#include <algorithm>
#include <cctype>

namespace arvendel::transfer {

namespace {

// Whether `text` begins with a scheme and "://".
bool HasScheme(std::string_view text) {
    const std::size_t end = text.find("://");
    return end != std::string_view::npos && end > 0 &&
           std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' ||
                      c == '.';
           });
}

}  // namespace

std::string ResolveAddress(std::string_view pageAddress, std::string_view reference) {
    // A page address without a scheme offers nothing to build on, so the reference is returned
    // unchanged.
    if (HasScheme(reference) || !HasScheme(pageAddress)) {
        return std::string(reference);
    }
    const std::size_t schemeEnd = pageAddress.find("://") + 3;
    if (reference.substr(0, 2) == "//") {
        return std::string(pageAddress.substr(0, schemeEnd - 2)) + std::string(reference);
    }
    const std::size_t pathBegin =
        std::min(pageAddress.find_first_of("/?#", schemeEnd), pageAddress.size());
    const std::string_view origin = pageAddress.substr(0, pathBegin);
    if (!reference.empty() && reference.front() == '/') {
        return std::string(origin) + std::string(reference);
    }
    const std::size_t queryBegin =
        std::min(pageAddress.find_first_of("?#", pathBegin), pageAddress.size());
    const std::string_view path = pageAddress.substr(pathBegin, queryBegin - pathBegin);
    if (!reference.empty() && reference.front() == '?') {
        return std::string(origin) + (path.empty() ? "/" : std::string(path)) +
               std::string(reference);
    }
    const std::size_t lastSlash = path.rfind('/');
    const std::string folder =
        lastSlash == std::string_view::npos ? "/" : std::string(path.substr(0, lastSlash + 1));
    return std::string(origin) + folder + std::string(reference);
}

}  // namespace arvendel::transfer
