/*
 * Turns a listed folder tree into archive entries and writes them as a package. Names are checked
 * while the entries are built, by running them through the same conversion and splitting that the
 * installation uses, so an unsuitable name stops the work before WritePackageArchive is reached.
 * Entries point back into the tree they were made from, so the tree must stay alive and unmoved
 * until the archive is written.
 */
#include "package_maker.h"

#include <algorithm>

#include "entry_list.h"
#include "entry_name_encoding.h"
#include "entry_path.h"
#include "folder_commit.h"
#include "package_error.h"
#include "release_record.h"

namespace arvendel::tools {

namespace {

using sequence::PackageError;

// The cast matters where char is signed: a byte such as 0xC3 would otherwise be negative and pass
// as ASCII.
bool IsAscii(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Puts a slash between names only, so {"bin", "a.txt"} gives "bin/a.txt" and an empty list gives
// "".
std::string Joined(const std::vector<std::string>& components) {
    std::string joined;
    for (const std::string& component : components) {
        if (!joined.empty()) {
            joined.push_back('/');
        }
        joined += component;
    }
    return joined;
}

}  // namespace

PackageEntry EntryOf(const TreeItem& item) {
    PackageEntry entry;
    entry.source = &item;
    const std::string name = Joined(item.components);
    entry.item.name = item.folder ? name + "/" : name;
    // Plain ASCII has the same bytes in UTF-8, so the mark is set only for names that need it.
    entry.item.utf8Name = !IsAscii(name);
    entry.item.modified = sequence::ToDosDateTime(item.modified);
    entry.item.hostSystem = item.hostSystem;
    entry.item.externalAttributes = item.externalAttributes;

    // The installation converts the stored name to the file system's
    // character set and splits it; it must arrive at this very item.
    std::vector<std::string> installed;
    std::vector<std::string> expected;
    try {
        installed = sequence::RelativeEntryPath(
                        sequence::NativeEntryName(entry.item.name, entry.item.utf8Name))
                        .components;
        // Each component goes through the same conversion as the full name, so both sides of the
        // comparison below are in the same character set.
        for (const std::string& component : item.components) {
            expected.push_back(sequence::NativeEntryName(component, entry.item.utf8Name));
        }
    } catch (const PackageError& error) {
        throw PackageError("cannot pack \"" + name + "\": Update refuses the name (" +
                           error.what() + ")");
    }
    if (installed != expected) {
        throw PackageError("cannot pack \"" + name + "\": Update would write it as \"" +
                           Joined(installed) + "\"");
    }
    // Only the first component is compared, so the name is refused at the package's root, along
    // with anything in a root folder so called, but allowed deeper down.
    if (!installed.empty() &&
        sequence::NamesSameFile(installed.front(), sequence::kReleaseRecordName)) {
        throw PackageError("cannot pack \"" + name + "\": Update keeps its record of the " +
                           "installed release under that name and refuses a package that " +
                           "holds it");
    }
    if (!installed.empty() &&
        sequence::NamesSameFile(installed.front(), sequence::kEntryListName)) {
        throw PackageError("cannot pack \"" + name + "\": the package's entry list takes that " +
                           "name, and Update refuses a package with another entry of it");
    }
    for (const std::string_view reserved :
         {sequence::kJournalName, sequence::kStagingName, sequence::kBackupName}) {
        if (!installed.empty() && sequence::NamesSameFile(installed.front(), reserved)) {
            throw PackageError("cannot pack \"" + name + "\": Update keeps its installation's " +
                               std::string(reserved) + " under that name and refuses a package " +
                               "that holds it");
        }
    }
    return entry;
}

std::vector<PackageEntry> PackageEntries(const std::vector<TreeItem>& tree) {
    std::vector<PackageEntry> entries;
    entries.reserve(tree.size());
    for (const TreeItem& item : tree) {
        entries.push_back(EntryOf(item));
    }
    // Sorting by name makes the order independent of how the file system listed the tree. A folder
    // still precedes its contents, because "a/" is a prefix of "a/b"; "a.txt" comes before both,
    // as '.' sorts below '/'.
    std::sort(entries.begin(), entries.end(), [](const PackageEntry& a, const PackageEntry& b) {
        return a.item.name < b.item.name;
    });
    return entries;
}

void WritePackageArchive(const std::vector<PackageEntry>& entries, sequence::RandomAccessFile& output) {
    sequence::ZipWriter writer(output);
    for (const PackageEntry& entry : entries) {
        if (entry.source->folder) {
            writer.AddFolder(entry.item);
        } else {
            // The opened source is a temporary that lives until the end of this statement, so
            // files are open one at a time, and one that has vanished since the listing fails
            // here.
            writer.AddFile(entry.item, *OpenTreeFile(*entry.source));
        }
    }
    writer.Finish();
}

}  // namespace arvendel::tools
