// Windows platform code: the attributes the folder tree records.
#include <windows.h>

#include <gtest/gtest.h>

#include "folder_tree.h"
#include "scratch_folder.h"
#include "zip_entry.h"

namespace arvendel::tools::tests {
namespace {

// What an entry may carry from the file system: nothing else.
constexpr DWORD kKept = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                        FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_DIRECTORY;

TEST(FolderTreeWin32Test, RecordsTheAttributesTheInstallationSets) {
    testsupport::ScratchFolder root;
    testsupport::WriteBytes(root.path() / "fixed.txt", "x");
    testsupport::WriteBytes(root.path() / "hidden.txt", "x");
    std::filesystem::create_directories(root.path() / "folder");
    ASSERT_TRUE(SetFileAttributesW((root.path() / "fixed.txt").c_str(),
                                   FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    ASSERT_TRUE(SetFileAttributesW((root.path() / "hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));

    std::map<std::string, std::uint32_t> attributes;
    for (const TreeItem& item : ListFolderTree(root.path().string())) {
        EXPECT_EQ(item.hostSystem, sequence::kHostMsDos);
        attributes[item.components.back()] = item.externalAttributes;
    }
    // Some systems add the archive bit of their own; the others are as set.
    constexpr std::uint32_t kShown = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
    EXPECT_EQ(attributes["fixed.txt"] & kShown,
              static_cast<std::uint32_t>(FILE_ATTRIBUTE_READONLY));
    EXPECT_EQ(attributes["hidden.txt"] & kShown, static_cast<std::uint32_t>(FILE_ATTRIBUTE_HIDDEN));
    for (const auto& [name, value] : attributes) {
        EXPECT_EQ(value & ~static_cast<std::uint32_t>(kKept), 0u) << name;
    }
    EXPECT_EQ(attributes["folder"] & sequence::kAttributeDirectory, sequence::kAttributeDirectory);
    // The read-only file must go again when the scratch folder does.
    SetFileAttributesW((root.path() / "fixed.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace arvendel::tools::tests
