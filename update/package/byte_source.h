// Random-access reading of a package. The signature check and the archive
// reader read the same open source, so the package cannot change between the
// check and its use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace arvendel::sequence {

class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // The size in bytes, fixed while the source is open (a RandomAccessFile
    // changes it by its own writes only).
    virtual std::uint64_t Size() const = 0;
    // Fills `size` bytes from `offset`; PackageError when they are not all there.
    virtual void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) = 0;
};

// A source over bytes held in memory (tests, small tools).
class MemorySource : public ByteSource {
  public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override;

  private:
    std::string_view bytes_;
};

}  // namespace arvendel::sequence
