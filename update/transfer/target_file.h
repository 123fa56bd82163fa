// The target file of a file-mode transfer. Opening creates the file or
// truncates it, for writing and shared with nobody; it refuses a symbolic link
// and a file that belongs to another user. Opening at an offset continues an
// existing file instead, under the same rules. Writes are gathered into a fixed
// block so that the 4,096-byte reads cost few system calls; memory use stays
// the same whatever the size of the body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace arvendel::transfer {

// The operations of the platform's file system (Windows or POSIX).
namespace platform_file {
using Handle = std::intptr_t;
inline constexpr Handle kNoHandle = -1;
// kNoHandle when the file cannot be opened as described above.
Handle OpenForWriting(const std::string& path);
// An existing file that holds at least `offset` bytes, cut to that length
// and positioned at its end; kNoHandle otherwise.
Handle OpenForContinuing(const std::string& path, std::uint64_t offset);
// Writes all the bytes; false on any failure.
bool WriteAll(Handle handle, const char* data, std::size_t size);
// Closes the handle; false when the system reports a failure.
bool Close(Handle handle);
// Deletes the file; false when it could not be deleted.
bool Remove(const std::string& path);
}  // namespace platform_file

class TargetFile {
  public:
    static constexpr std::size_t kWriteBlock = 256 * 1024;
    static constexpr std::size_t kPage = 4096;

    TargetFile() = default;
    ~TargetFile();
    TargetFile(const TargetFile&) = delete;
    TargetFile& operator=(const TargetFile&) = delete;

    // False when the file cannot be opened (or the write block not had).
    bool Open(const std::string& path);
    // Continues the file from `offset` (see OpenForContinuing); at 0 the
    // same as Open.
    bool OpenAt(const std::string& path, std::uint64_t offset);
    bool IsOpen() const { return handle_ != platform_file::kNoHandle; }
    // False when the file system refused the bytes.
    bool Write(const char* data, std::size_t size);
    // Writes what is gathered and closes; false when either failed. Closing a
    // closed file does nothing and succeeds.
    bool Close();

  private:
    bool Flush();

    platform_file::Handle handle_ = platform_file::kNoHandle;
    // kWriteBlock bytes from start_, which lies within the first kPage bytes.
    std::unique_ptr<char[]> block_;
    char* start_ = nullptr;
    std::size_t filled_ = 0;
};

}  // namespace arvendel::transfer
