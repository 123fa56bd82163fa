// The downloaded package on disk.
#pragma once

#include <memory>
#include <string>

#include "byte_source.h"

namespace arvendel::sequence {

// Opens the package for reading; others may read it but, where the platform
// allows, not change it while it is open. On Linux it must be a regular file
// owned by the user, writable by nobody else, and not a symbolic link, since
// the temporary folder may be shared with other users. PackageError when it is
// missing or unusable.
std::unique_ptr<ByteSource> OpenPackageFile(const std::string& path);

// Deletes the package; the result is not checked.
void RemovePackageFile(const std::string& path);

// The user's temporary folder, ending in the platform's separator.
std::string TemporaryFolder();

}  // namespace arvendel::sequence
