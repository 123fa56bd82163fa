// The method names of HttpVerb codes, by the plug-in interface's verb table.
#pragma once

#include <cstdint>
#include <string_view>

namespace arvendel::transfer {

// "POST", "GET", "HEAD", "PUT", "LINK", "DELETE", "UNLINK"; the empty text for
// any other code.
std::string_view HttpVerbName(std::int32_t verb);

}  // namespace arvendel::transfer
