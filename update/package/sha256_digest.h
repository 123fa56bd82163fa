// SHA-256 of a stream of bytes, as the entry list names every entry's
// uncompressed data.
#pragma once

#include <array>
#include <cstddef>
#include <memory>

namespace arvendel::sequence {

using Sha256 = std::array<unsigned char, 32>;

class Sha256Digest {
  public:
    // PackageError when the crypto library cannot be had.
    Sha256Digest();
    ~Sha256Digest();
    Sha256Digest(const Sha256Digest&) = delete;
    Sha256Digest& operator=(const Sha256Digest&) = delete;

    void Add(const void* data, std::size_t size);
    // The digest of everything added; the object is then spent.
    Sha256 Finish();

  private:
    struct Handle;
    std::unique_ptr<Handle> handle_;
};

}  // namespace arvendel::sequence
