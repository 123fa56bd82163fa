// A new package the tool writes beside its target.
#pragma once

#include <memory>
#include <string>

#include "folder_tree.h"
#include "random_access_file.h"

namespace arvendel::tools {

// Written under a temporary name beside its target. Commit moves it over the
// target; destroyed without Commit, it removes itself, so a failure leaves no
// package behind and an older one as it was.
class NewPackageFile : public sequence::RandomAccessFile {
  public:
    virtual FileIdentity Identity() const = 0;
    // Flushes the file and moves it over the target; PackageError when that
    // fails.
    virtual void Commit() = 0;
};

// PackageError when the file cannot be created (a missing folder, no right).
std::unique_ptr<NewPackageFile> CreatePackageBeside(const std::string& targetPath);

}  // namespace arvendel::tools
