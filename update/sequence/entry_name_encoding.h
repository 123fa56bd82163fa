// The character set of entry names: the stored bytes are in the OEM character
// set unless the entry is flagged as UTF-8; on Windows a name takes the form
// the ANSI code page gives it (a character it lacks becomes '?', which no file
// name may hold) and is then written in UTF-8, as every path of the file
// layer; on Linux it is UTF-8. And when the file system takes two
// names for one file.
#pragma once

#include <string>
#include <string_view>

namespace arvendel::sequence {

// The name in the file system's character set. PackageError when a name
// flagged as UTF-8 is not valid UTF-8.
std::string NativeEntryName(std::string_view storedName, bool flaggedUtf8);

// Whether the file system takes the path component `component` for the file
// `fileName` in the same folder: the same bytes on Linux; on Windows the same
// up to letter case and trailing dots and blanks, which it drops, and with
// any stream name after a colon, which names a part of that file.
bool NamesSameFile(std::string_view component, std::string_view fileName);

}  // namespace arvendel::sequence
