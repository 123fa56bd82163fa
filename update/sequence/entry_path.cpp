/*
 * Splits an entry name into checked components and joins them to the program folder.
 * EntryClaimsName goes through the same conversion and splitting as the extraction, so both agree
 * on where a name leads.
 */
#include "entry_path.h"

#include "entry_name_encoding.h"
#include "package_error.h"

namespace arvendel::sequence {

namespace {

bool IsSeparator(char c) {
    return c == '/' || c == '\\';
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// True for "..", "..." and ". .", false for "." and for "..a", where another character makes it an
// ordinary name.
bool LeadsUpward(std::string_view component) {
    std::size_t dots = 0;
    for (char c : component) {
        if (c == '.') {
            ++dots;
        } else if (c != ' ') {
            return false;
        }
    }
    return dots >= 2;
}

}  // namespace

EntryPath RelativeEntryPath(std::string_view name) {
    if (name.size() >= 2 && IsAsciiLetter(name[0]) && name[1] == ':') {
        name.remove_prefix(2);
    }
    EntryPath path;
    path.namesFolder = !name.empty() && IsSeparator(name.back());
    std::size_t start = 0;
    // With <= the empty piece after a trailing separator is visited too: "a/b/" gives "a", "b" and
    // "", and the last is dropped below.
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) {
            ++end;
        }
        const std::string_view component = name.substr(start, end - start);
        // Tested for each component alone, so "a/../b" is refused although it would end inside the
        // folder.
        if (LeadsUpward(component)) {
            throw PackageError("unsafe archive: the entry name \"" + std::string(name) +
                               "\" leads out of the program folder");
        }
        if (!component.empty() && component != ".") {
            path.components.emplace_back(component);
        }
        start = end + 1;
    }
    return path;
}

std::string TargetPath(std::string_view programFolder, const EntryPath& path, char separator) {
    std::string target(programFolder);
    while (!target.empty() && (target.back() == separator || target.back() == '/')) {
        target.pop_back();
    }
    // A root folder such as "/" was stripped to nothing; without components the loop below would
    // not put its separator back.
    if (path.components.empty() && target.empty()) {
        target.push_back(separator);
    }
    for (const std::string& component : path.components) {
        target.push_back(separator);
        target += component;
    }
    return target;
}

bool EntryClaimsName(const ZipEntry& entry, std::string_view fileName) {
    try {
        const EntryPath path =
            RelativeEntryPath(NativeEntryName(entry.name, (entry.flags & kFlagUtf8Name) != 0));
        // The first component decides: "x/y" claims "x", while "sub/x" does not.
        return !path.components.empty() && NamesSameFile(path.components.front(), fileName);
    } catch (const PackageError&) {
        return false;
    }
}

}  // namespace arvendel::sequence
