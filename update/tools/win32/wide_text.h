// Windows platform code: UTF-8 text of the tool to and from the system's UTF-16.
#pragma once

#include "wide_path.h"

namespace arvendel::tools {

inline std::wstring WideText(std::string_view utf8) {
    return sequence::WidePath(utf8);
}
inline std::string Utf8Text(std::wstring_view wide) {
    return sequence::Utf8Path(wide);
}

}  // namespace arvendel::tools
