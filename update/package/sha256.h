// SHA-256 of an entry's uncompressed bytes: what the entry list holds for
// each file and what an installed file is compared with.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

struct gcry_md_handle;

namespace arvendel::sequence {

using Sha256Digest = std::array<unsigned char, 32>;

class Sha256 {
  public:
    // PackageError when the crypto library cannot start the digest.
    Sha256();
    void Add(const void* data, std::size_t size);
    // The digest of everything added; nothing may be added after it.
    Sha256Digest Finish();

  private:
    struct Close {
        void operator()(gcry_md_handle* handle) const;
    };
    std::unique_ptr<gcry_md_handle, Close> handle_;
};

Sha256Digest Sha256Of(std::string_view bytes);

}  // namespace arvendel::sequence
