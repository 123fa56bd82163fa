// A package file the tool changes in place.
#pragma once

#include <memory>
#include <string>

#include "package_signing.h"

namespace arvendel::tools {

class WritablePackageFile : public sequence::WritablePackage {
  public:
    // Flushes the changes to disk; PackageError on failure.
    virtual void Sync() = 0;
};

// Opens an existing file for reading and writing; PackageError when it cannot
// be opened or is not a regular file.
std::unique_ptr<WritablePackageFile> OpenWritablePackageFile(const std::string& path);

}  // namespace arvendel::tools
