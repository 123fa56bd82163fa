// Paths as the tool takes them: UTF-8 on every system.
#pragma once

#include <filesystem>
#include <string>

namespace arvendel::tools::tests {

inline std::string PathText(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace arvendel::tools::tests
