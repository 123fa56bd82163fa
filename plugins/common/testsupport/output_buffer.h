// A caller's output buffer for plug-in tests, filled with a non-NUL byte so
// that an output the plug-in never wrote shows up.
#pragma once

#include <cstring>
#include <string>
#include <vector>

namespace plugins::testsupport {

class OutputBuffer {
  public:
    explicit OutputBuffer(std::size_t size) : bytes_(size, '~') {}
    char* data() { return bytes_.data(); }
    // The text written, up to its NUL (the whole buffer if there is none, which
    // shows as garbage in a failed expectation).
    std::string Text() const { return {bytes_.data(), strnlen(bytes_.data(), bytes_.size())}; }

  private:
    std::vector<char> bytes_;
};

}  // namespace plugins::testsupport
