// Making a package of a folder tree: each item's entry, checked by the rules
// the installation applies, and the archive written in a fixed order.
#pragma once

#include <vector>

#include "folder_tree.h"
#include "zip_writer.h"

namespace arvendel::tools {

struct PackageEntry {
    sequence::ZipItem item;
    const TreeItem* source = nullptr;
};

// The entry of `item`: its components joined by '/' (a folder's name ending
// in '/'), flagged as UTF-8 unless it is ASCII, with the item's time and
// attributes. PackageError when the installation would refuse the name,
// write the item anywhere but where it lies in the tree, or take it for its
// release record.
PackageEntry EntryOf(const TreeItem& item);

// The entries of `tree` sorted by name, so that the same tree always gives
// the same archive and a folder comes before what it holds.
std::vector<PackageEntry> PackageEntries(const std::vector<TreeItem>& tree);

// Writes the archive of `entries` into `output`, with an empty comment.
void WritePackageArchive(const std::vector<PackageEntry>& entries, sequence::RandomAccessFile& output);

}  // namespace arvendel::tools
