// Linux platform code: a package file opened for signing in place.
#pragma once

#include <string>

#include "package_signing.h"

namespace arvendel::tools {

class FdPackage : public sequence::WritablePackage {
  public:
    // Opens an existing file for reading and writing; PackageError when it
    // cannot be opened or is not a regular file.
    explicit FdPackage(const std::string& path);
    ~FdPackage() override;
    FdPackage(const FdPackage&) = delete;
    FdPackage& operator=(const FdPackage&) = delete;

    std::uint64_t Size() const override;
    void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override;
    void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override;
    void Truncate(std::uint64_t size) override;
    // Flushes the changes to disk; PackageError on failure.
    void Sync();

  private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace arvendel::tools
