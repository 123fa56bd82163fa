// The agent text of every request (an extra "User-Agent:" header line given
// with the request replaces it).
#pragma once

namespace arvendel::transfer {

inline constexpr const char* kHttpAgent =
    "Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0; (R1 1.3))";

}  // namespace arvendel::transfer
