// A read-only copy of a text placed so that its NUL is the last readable byte
// before an inaccessible page: any read past the NUL faults at once, which is
// how the parser tests prove that no parser looks beyond the end of a page.
#pragma once

#include <cstddef>
#include <string_view>

namespace plugins::testsupport {

class GuardedText {
  public:
    explicit GuardedText(std::string_view text);
    ~GuardedText();
    GuardedText(const GuardedText&) = delete;
    GuardedText& operator=(const GuardedText&) = delete;

    // The text, NUL-terminated; the byte after the NUL is inaccessible.
    const char* c_str() const { return text_; }
    std::size_t size() const { return size_; }

  private:
    void* region_ = nullptr;
    std::size_t regionSize_ = 0;
    const char* text_ = nullptr;
    std::size_t size_ = 0;
};

}  // namespace plugins::testsupport
