// Reading a response's header block: the status line and the header lines,
// each ended by CR LF (a bare LF is taken too), then an empty line.
#pragma once

#include <string>
#include <string_view>

namespace arvendel::transfer {

// The value of the first header line called `name` (compared without regard
// to case), without the blanks around it; empty when there is none. The
// status line is never taken for a header line.
std::string HeaderValue(std::string_view block, std::string_view name);

}  // namespace arvendel::transfer
