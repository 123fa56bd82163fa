// Where an entry goes: its name made relative to the program folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "zip_entry.h"

namespace arvendel::sequence {

struct EntryPath {
    // The name's components, without empty and "." ones.
    std::vector<std::string> components;
    // The name ended in a separator: it names a folder.
    bool namesFolder = false;
};

// Splits a converted entry name at either slash, after dropping a drive prefix
// (a letter and a colon) and every leading separator. PackageError for a ".."
// component; components of dots and blanks with two dots or more count as
// "..", since Windows drops trailing dots and blanks from a component.
EntryPath RelativeEntryPath(std::string_view name);

// `programFolder` without its trailing separators, then the components joined
// by `separator`. No components: the folder itself.
std::string TargetPath(std::string_view programFolder, const EntryPath& path, char separator);

// Whether the entry would write the file `fileName` in the program folder
// itself, or a folder of that name there; false for a name that the
// extraction refuses anyway, which then fails in its turn.
bool EntryClaimsName(const ZipEntry& entry, std::string_view fileName);

}  // namespace arvendel::sequence
