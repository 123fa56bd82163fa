#include "http_verbs.h"

#include <array>

namespace arvendel::transfer {

std::string_view HttpVerbName(std::int32_t verb) {
    static constexpr std::array<std::string_view, 7> kNames = {"POST", "GET",    "HEAD",  "PUT",
                                                               "LINK", "DELETE", "UNLINK"};
    if (verb < 0 || static_cast<std::size_t>(verb) >= kNames.size()) {
        return {};
    }
    return kNames[static_cast<std::size_t>(verb)];
}

}  // namespace arvendel::transfer
