// A file read and written at any offset: the archive writer's output, the
// package signed in place, and a new package written beside its target.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "byte_source.h"

namespace arvendel::sequence {

// Size() follows the writes made through the file itself; nobody else
// changes it while it is open. Every failure is a PackageError naming it.
class RandomAccessFile : public ByteSource {
  public:
    // Writes at `offset`, which is at most Size(); the file grows as needed.
    virtual void WriteAt(std::uint64_t offset, const void* data, std::size_t size) = 0;
    // Cuts the file back to `size` bytes, at most Size().
    virtual void Truncate(std::uint64_t size) = 0;
    // Makes what was written durable.
    virtual void Flush() = 0;
};

// A file held in memory: archives in a string, and the tests.
class MemoryFile : public RandomAccessFile {
  public:
    MemoryFile() = default;
    explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}

    std::uint64_t Size() const override { return bytes_.size(); }
    void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override;
    void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override;
    void Truncate(std::uint64_t size) override;
    void Flush() override {}

    const std::string& Bytes() const { return bytes_; }
    std::string TakeBytes() { return std::move(bytes_); }

  private:
    std::string bytes_;
};

enum class FileAccess { Read, ReadWrite };

// Opens an existing regular file. With FileAccess::Read the file may be open
// elsewhere for reading; every write to it fails. PackageError when it cannot
// be opened or is not a regular file.
std::unique_ptr<RandomAccessFile> OpenRandomAccessFile(const std::string& path,
                                                       FileAccess access);

}  // namespace arvendel::sequence
