// The read buffer of a transfer: one heap block that a failed allocation
// leaves as it was, so that the transfer can report the failure and end.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>

namespace arvendel::transfer {

class ReadBuffer {
  public:
    // Requests above `limit` bytes fail as if the memory were not there.
    explicit ReadBuffer(std::size_t limit) : limit_(limit) {}

    // Makes the block `size` bytes long, keeping its contents up to the
    // smaller size; false (block unchanged) when the memory cannot be had.
    bool Resize(std::size_t size);
    char* data() { return block_.get(); }
    std::size_t size() const { return size_; }
    void Release() {
        block_.reset();
        size_ = 0;
    }

  private:
    struct Free {
        void operator()(char* block) const { std::free(block); }
    };
    std::size_t limit_;
    std::unique_ptr<char, Free> block_;
    std::size_t size_ = 0;
};

}  // namespace arvendel::transfer
