// The character set of entry names: the stored bytes are in the OEM character
// set unless the entry is flagged as UTF-8; the file system wants the ANSI
// code page on Windows and UTF-8 on Linux.
#pragma once

#include <string>
#include <string_view>

namespace arvendel::sequence {

// The name in the file system's character set. PackageError when a name
// flagged as UTF-8 is not valid UTF-8.
std::string NativeEntryName(std::string_view storedName, bool flaggedUtf8);

}  // namespace arvendel::sequence
