// A caller's output buffer for plug-in tests, filled with a non-NUL byte so
// that an output the plug-in never wrote shows up, and so that anything
// written after the output's NUL does: the plug-ins write nothing there.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace plugins::testsupport {

class OutputBuffer {
  public:
    static constexpr char kFill = '~';

    explicit OutputBuffer(std::size_t size) : bytes_(size, kFill) {}
    char* data() { return bytes_.data(); }
    // The text written, up to its NUL (the whole buffer if there is none, which
    // shows as garbage in a failed expectation). A byte written after the NUL
    // fails the test that reads the text.
    std::string Text() const {
        const std::size_t length = strnlen(bytes_.data(), bytes_.size());
        const auto written = std::find_if(bytes_.begin() + std::min(length + 1, bytes_.size()),
                                          bytes_.end(), [](char byte) { return byte != kFill; });
        EXPECT_EQ(written, bytes_.end())
            << "byte " << (written - bytes_.begin()) << " written after the NUL at " << length;
        return {bytes_.data(), length};
    }

  private:
    std::vector<char> bytes_;
};

}  // namespace plugins::testsupport
