// Extracting one entry of the package into the program folder.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "zip_reader.h"

namespace arvendel::sequence {

// The size of the one output block through which every entry streams.
inline constexpr std::size_t kOutputBlockSize = 65535;

// Writes entry `index` below `programFolder`: a folder entry becomes a folder,
// every other entry a regular file (never a link), written beside its target
// and moved over it only when its size and CRC-32 are right, so a failure
// leaves the old file as it was. `buffer` holds kOutputBlockSize bytes.
// PackageError on any failure.
void ExtractEntry(ZipArchive& archive, std::size_t index, const std::string& programFolder,
                  std::vector<char>& buffer);

}  // namespace arvendel::sequence
