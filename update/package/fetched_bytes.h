// The parts of a package that a delta update has fetched, read as if they
// were the package: the reader and the list check run over it unchanged, and
// a read of a byte that was not fetched is a PackageError, never a guess.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "byte_source.h"

namespace arvendel::sequence {

class FetchedBytes : public ByteSource {
  public:
    // A package of `size` bytes of which nothing is fetched yet.
    explicit FetchedBytes(std::uint64_t size) : size_(size) {}

    std::uint64_t Size() const override { return size_; }
    // PackageError unless all `size` bytes lie in what was added.
    void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override;

    // The bytes from `offset` on; they must lie inside the package. Parts
    // that touch or overlap earlier ones join them (the newer bytes win).
    void Add(std::uint64_t offset, std::string bytes);
    // Whether every byte of [first, end) has been added.
    bool Holds(std::uint64_t first, std::uint64_t end) const;

  private:
    std::uint64_t size_;
    // Disjoint parts by their first offset; no two touch.
    std::map<std::uint64_t, std::string> parts_;
};

}  // namespace arvendel::sequence
