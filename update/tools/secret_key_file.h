// The file that holds the publisher's secret key.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "secret_key.h"

namespace arvendel::tools {

// Creates `path` holding `text`, readable and writable by the user alone
// (mode 0600 on Linux; on Windows a protected access list naming only the
// user). Never replaces an existing file: a lost secret key cannot be made
// again. PackageError on failure, with nothing left behind.
void CreateSecretKeyFile(const std::string& path, std::string_view text);

// Up to `limit` + 1 bytes of the file, so that a longer file shows as too
// long. PackageError when it cannot be opened or read.
SecretText ReadSecretKeyFile(const std::string& path, std::size_t limit);

}  // namespace arvendel::tools
