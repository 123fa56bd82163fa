// Writing the program folder: folders, and files that replace their targets
// only once they are complete.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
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

// Creates the folder and its missing parents. Failures are not reported: a
// file written into a missing folder then fails.
void CreateFolders(const std::string& path);

// The entry's attributes and last-write time on a folder; failures are not
// reported.
void ApplyFolderMetadata(const std::string& path, const EntryMetadata& metadata);

// A file being written beside its target. Until Commit the target is
// untouched; a file destroyed without Commit removes what it wrote.
class OutputFile {
  public:
    // PackageError when the temporary file cannot be created.
    static std::unique_ptr<OutputFile> CreateBeside(const std::string& targetPath);

    virtual ~OutputFile() = default;
    // PackageError when the data cannot be written (disk full, ...).
    virtual void Write(const char* data, std::size_t size) = 0;
    // Sets the entry's times and attributes (failures there are not reported)
    // and moves the file over its target: PackageError when the target cannot
    // be replaced (in use, read-only, a folder, access denied).
    virtual void Commit(const EntryMetadata& metadata) = 0;
};

}  // namespace arvendel::sequence
