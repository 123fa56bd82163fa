// A caller-owned output buffer for the plug-in exports, sized exactly to the
// bound that the export's contract gives, so that AddressSanitizer reports the
// first byte written past it. It is filled with a sentinel first, so that an
// export that leaves it unwritten is caught too, and so is a byte written
// after the output's NUL.
//
// A lyrics list's bound grows with the square of the page's length (a
// megabyte and more for the longest inputs), while what a call writes is
// short. So the memory of a buffer is kept from call to call, still filled
// with the sentinel: only the text that a call wrote is filled again, and the
// part of the block beyond the bound is marked inaccessible to the sanitizer,
// which keeps the bound exact.
#pragma once

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "fuzz_check.h"

namespace fuzz {

inline constexpr char kSentinel = '\x5A';

namespace detail {

// One block of sentinel-filled memory, lent to one buffer at a time; bytes
// from `open` on are poisoned.
struct Block {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t open = 0;
    bool lent = false;
};

inline std::vector<std::unique_ptr<Block>>& Blocks() {
    static std::vector<std::unique_ptr<Block>> blocks;
    return blocks;
}

// The smallest free block of at least `size` bytes, with its first `size`
// bytes open. Without one, a free block is made that large, or a new one when
// every block is lent: there are never more blocks than buffers at a time.
inline Block& LendBlock(std::size_t size) {
    Block* best = nullptr;
    Block* free = nullptr;
    for (const auto& block : Blocks()) {
        if (block->lent) {
            continue;
        }
        free = block.get();
        if (block->capacity >= size && (best == nullptr || block->capacity < best->capacity)) {
            best = block.get();
        }
    }
    if (best == nullptr) {
        if (free == nullptr) {
            Blocks().push_back(std::make_unique<Block>());
            free = Blocks().back().get();
        }
        // Room to grow, so that a somewhat longer input finds its block.
        free->capacity = std::bit_ceil(std::max<std::size_t>(size, 64));
        free->bytes.reset(new char[free->capacity]);
        std::memset(free->bytes.get(), kSentinel, free->capacity);
        ASAN_POISON_MEMORY_REGION(free->bytes.get(), free->capacity);
        free->open = 0;
        best = free;
    }
    char* bytes = best->bytes.get();
    if (size < best->open) {
        ASAN_POISON_MEMORY_REGION(bytes + size, best->open - size);
    } else if (size > best->open) {
        ASAN_UNPOISON_MEMORY_REGION(bytes + best->open, size - best->open);
    }
    best->open = size;
    best->lent = true;
    return *best;
}

// `size` sentinel bytes to compare with.
inline const char* Sentinels(std::size_t size) {
    static std::vector<char> sentinels;
    if (sentinels.size() < size) {
        sentinels.assign(size, kSentinel);
    }
    return sentinels.data();
}

}  // namespace detail

class OutputBuffer {
  public:
    // Room for `maxLength` characters and the NUL.
    explicit OutputBuffer(std::size_t maxLength)
        : size_(maxLength + 1), block_(detail::LendBlock(size_)) {}
    ~OutputBuffer() {
        // What the call wrote goes back to the sentinel: the text and its NUL,
        // or the whole buffer when it holds no NUL.
        const void* nul = std::memchr(data(), '\0', size_);
        const std::size_t written =
            nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - data()) + 1 : size_;
        std::memset(data(), kSentinel, written);
        block_.lent = false;
    }
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    char* data() const { return block_.bytes.get(); }

    // The text written, after checking that it is NUL-terminated within the
    // buffer (so within the bound) and that nothing follows the NUL.
    std::string_view Text() const {
        const void* nul = std::memchr(data(), '\0', size_);
        FUZZ_CHECK(nul != nullptr);
        const std::size_t length = static_cast<std::size_t>(static_cast<const char*>(nul) - data());
        const std::size_t rest = size_ - length - 1;
        FUZZ_CHECK(rest == 0 ||
                   std::memcmp(data() + length + 1, detail::Sentinels(rest), rest) == 0);
        return {data(), length};
    }

  private:
    std::size_t size_;
    detail::Block& block_;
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
