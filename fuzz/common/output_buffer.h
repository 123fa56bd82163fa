// A caller-owned output buffer for the plug-in exports, sized exactly to the
// bound that the export's contract gives, so that AddressSanitizer reports the
// first byte written past it. It is filled with a sentinel first, so that an
// export that leaves it unwritten is caught too.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

#include "fuzz_check.h"

namespace fuzz {

inline constexpr char kSentinel = '\x5A';

class OutputBuffer {
  public:
    // Room for `maxLength` characters and the NUL.
    explicit OutputBuffer(std::size_t maxLength) : size_(maxLength + 1), bytes_(new char[size_]) {
        std::memset(bytes_.get(), kSentinel, size_);
    }

    char* data() { return bytes_.get(); }

    // The text written, after checking that it is NUL-terminated within the
    // buffer (so within the bound).
    std::string_view Text() const {
        const void* nul = std::memchr(bytes_.get(), '\0', size_);
        FUZZ_CHECK(nul != nullptr);
        return {bytes_.get(),
                static_cast<std::size_t>(static_cast<const char*>(nul) - bytes_.get())};
    }

  private:
    std::size_t size_;
    std::unique_ptr<char[]> bytes_;
};

// A page handed to a parser: the input up to its first NUL byte, in a heap
// block that ends with the page's NUL, so that a read past it is reported.
class Page {
  public:
    Page(const unsigned char* data, std::size_t size) {
        const void* nul = std::memchr(data, '\0', size);
        length_ =
            nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - data) : size;
        bytes_.reset(new char[length_ + 1]);
        std::memcpy(bytes_.get(), data, length_);
        bytes_[length_] = '\0';
    }

    const char* c_str() const { return bytes_.get(); }
    std::string_view view() const { return {bytes_.get(), length_}; }
    std::size_t size() const { return length_; }

  private:
    std::size_t length_ = 0;
    std::unique_ptr<char[]> bytes_;
};

// Occurrences of `marker` in `text`, overlapping ones included.
inline std::size_t CountOccurrences(std::string_view text, std::string_view marker) {
    std::size_t count = 0;
    for (std::size_t at = text.find(marker); at != std::string_view::npos;
         at = text.find(marker, at + 1)) {
        ++count;
    }
    return count;
}

}  // namespace fuzz
