// The files and folders a package is made of, as the file system shows them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "byte_source.h"
#include "file_layer.h"
#include "zip_writer.h"

namespace arvendel::tools {

using sequence::FileIdentity;

struct TreeItem {
    // The names from the tree's root down to the item: UTF-8 on Windows, the
    // file system's own bytes on Linux.
    std::vector<std::string> components;
    // To open the item by.
    std::string path;
    bool folder = false;
    FileIdentity identity;
    sequence::CivilTime modified;  // local time
    // What the entry records of the item: on Linux the Unix mode, on Windows
    // the attributes the installation sets.
    std::uint8_t hostSystem = 0;
    std::uint32_t externalAttributes = 0;
};

// Every folder and file below the folder `root`, a folder before what it
// holds. PackageError when `root` is not a folder, and for the first
// symbolic link or special file found (naming it): a package holds plain
// files and folders only.
std::vector<TreeItem> ListFolderTree(const std::string& root);

// A file of the tree, for reading; its size is fixed when it opens.
// PackageError when it cannot be opened or is no longer a regular file.
std::unique_ptr<sequence::ByteSource> OpenTreeFile(const TreeItem& item);

}  // namespace arvendel::tools
