// SHA-256 of a stream of bytes, as the entry list names every entry's
// uncompressed data.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

namespace arvendel::sequence {

using Sha256Digest = std::array<unsigned char, 32>;

class Sha256 {
  public:
    // PackageError when the crypto library cannot be had.
    Sha256();
    ~Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Add(const void* data, std::size_t size);
    // The digest of everything added; the object is then spent.
    Sha256Digest Finish();

  private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

}  // namespace arvendel::sequence
