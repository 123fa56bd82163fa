// Package files the tool writes: an existing one signed in place, or a new one.
#pragma once

#include <memory>
#include <string>

#include "folder_tree.h"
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

// The same for reading only, so that a package one may not change can be
// checked.
std::unique_ptr<sequence::ByteSource> OpenPackageForReading(const std::string& path);

// A new package, written under a temporary name beside its target. Commit
// moves it over the target; destroyed without Commit, it removes itself, so
// a failure leaves no package behind and an older one as it was.
class NewPackageFile : public WritablePackageFile {
  public:
    virtual FileIdentity Identity() const = 0;
    // Flushes the file and moves it over the target; PackageError when that
    // fails.
    virtual void Commit() = 0;
};

// PackageError when the file cannot be created (a missing folder, no right).
std::unique_ptr<NewPackageFile> CreatePackageBeside(const std::string& targetPath);

}  // namespace arvendel::tools
