// The one way Update and the signing tool change files: a new file written
// beside its target (or in a staging area) and flushed, then renamed over the
// target or kept; files and folders moved aside and back. Every change of the
// program folder goes through here. Paths are UTF-8 on Windows (the system's
// wide calls take them), the file system's own bytes on Linux.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace arvendel::sequence {

#ifdef _WIN32
inline constexpr char kPathSeparator = '\\';
#else
inline constexpr char kPathSeparator = '/';
#endif

// What an entry says about its file or folder beyond the data.
struct EntryMetadata {
    std::uint16_t dosDate = 0;
    std::uint16_t dosTime = 0;
    std::uint32_t externalAttributes = 0;
    std::uint8_t hostSystem = 0;
};

// Which file an open file or a name is, whatever the name it was reached by.
struct FileIdentity {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

enum class PathKind { Missing, File, Folder, Other };

// What is at `path`, a link not followed.
PathKind ExaminePath(const std::string& path);

// Creates the folder and its missing parents. Failures are not reported: a
// file written into a missing folder then fails.
void CreateFolders(const std::string& path);

// Creates one folder whose parent exists; PackageError when it cannot be made.
void CreateFolder(const std::string& path);

// The entry's attributes and last-write time on a folder; failures are not
// reported.
void ApplyFolderMetadata(const std::string& path, const EntryMetadata& metadata);

// Whether the folder holds nothing.
bool IsEmptyFolder(const std::string& path);

// Renames the file or folder `from` to `to`, which must not exist, on the
// same volume: atomic, nothing copied. PackageError with the kind of failure
// (a file in use, access denied, ...) naming `from`.
void MovePath(const std::string& from, const std::string& to);

// PackageError when the existing file `path` could not be moved aside: it is
// a folder, read-only, or held by another program without letting it be
// moved. A missing file passes.
void RequireMovable(const std::string& path);

// The whole file when it holds at most `limit` bytes; nullopt when it cannot
// be read or is longer.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit);

// Reads the regular file at `path` (a link not followed) to its end, handing
// `consume` one block after another; false when it is missing, something else
// than a regular file, or cannot be read.
bool ReadFileBlocks(const std::string& path,
                    const std::function<void(const char* data, std::size_t size)>& consume);

// Removes a file, or a folder with all it holds; failures are not reported.
void RemoveFile(const std::string& path);
void RemoveTree(const std::string& path);

// Makes the names in the folder durable (fsync of the folder on Linux; the
// system's moves write through on Windows). Failures are not reported.
void FlushFolder(const std::string& path);

// Makes every file written on the volume of `path` durable in one call where
// the platform has one (syncfs on Linux). False when there is none (Windows);
// the caller then flushes each file with FlushFile. PackageError when the
// flush fails.
bool FlushVolume(const std::string& path);

// Makes one closed file durable; PackageError on failure.
void FlushFile(const std::string& path);

// A new file. Destroyed before Keep or MoveOver, it removes itself: a failure
// leaves nothing behind and the target as it was.
class NewFile {
  public:
    // A fresh name in the folder of `targetPath`. PackageError when the file
    // cannot be created.
    static std::unique_ptr<NewFile> CreateBeside(const std::string& targetPath);
    // Exactly `path`, which must not exist yet (a staged file).
    static std::unique_ptr<NewFile> CreateAt(const std::string& path);

    virtual ~NewFile() = default;
    virtual const std::string& Path() const = 0;

    // Appends; PackageError when the data cannot be written (disk full, ...).
    virtual void Write(const char* data, std::size_t size) = 0;
    virtual std::uint64_t Size() const = 0;
    virtual void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) = 0;
    virtual void WriteAt(std::uint64_t offset, const void* data, std::size_t size) = 0;
    virtual void Truncate(std::uint64_t size) = 0;
    virtual FileIdentity Identity() const = 0;
    // The data to disk; PackageError on failure.
    virtual void Flush() = 0;
    // The entry's times and attributes, applied when the file is closed;
    // failures there are not reported. Without it a file gets the mode the
    // umask gives (Linux) or normal attributes (Windows).
    virtual void SetMetadata(const EntryMetadata& metadata) = 0;

    // Flushes and closes the file and renames it over `targetPath`, which it
    // replaces in one step. PackageError when that fails.
    virtual void MoveOver(const std::string& targetPath) = 0;
    // Closes the file and keeps it where it is, not yet flushed: FlushVolume
    // (or FlushFile) makes a whole staging area durable at once.
    virtual void Keep() = 0;
};

}  // namespace arvendel::sequence
