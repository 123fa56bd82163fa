// The folder tree a package is made of, and the new package file beside its
// target, on this system.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "folder_tree.h"
#include "package_error.h"
#include "scratch_folder.h"
#include "tool_test_paths.h"
#include "new_package_file.h"

namespace arvendel::tools::tests {
namespace {

using sequence::PackageError;
using ::testing::HasSubstr;
using testsupport::ReadBytes;
using testsupport::ScratchFolder;
using testsupport::WriteBytes;

std::string Joined(const std::vector<std::string>& components) {
    std::string joined;
    for (const std::string& component : components) {
        joined += (joined.empty() ? "" : "/") + component;
    }
    return joined;
}

// The order among siblings is up to the file system, so the loop checks only that parents come
// first, and the names are sorted before the full comparison.
TEST(FolderTreeTest, ListsEveryItemWithEachFolderBeforeItsContents) {
    ScratchFolder root;
    std::filesystem::create_directories(root.path() / "a" / "b");
    std::filesystem::create_directories(root.path() / "empty");
    WriteBytes(root.path() / "a" / "b" / "c.txt", "c");
    WriteBytes(root.path() / "top.txt", "top");

    // The added slash puts the trimming of the root to work; the listing must not depend on it.
    const std::vector<TreeItem> tree = ListFolderTree(PathText(root.path()) + "/");
    std::vector<std::string> names;
    for (const TreeItem& item : tree) {
        const std::string name = Joined(item.components) + (item.folder ? "/" : "");
        names.push_back(name);
        // Every parent came before.
        const std::size_t slash = name.find_last_of('/', name.size() - 2);
        // The search starts before a folder's own final slash: for "a/b/" it starts at index 2 and
        // finds index 1, so the parent is "a/". An item at the top, such as "top.txt" or "empty/",
        // has no such slash and no parent to look for.
        if (slash != std::string::npos) {
            EXPECT_NE(std::find(names.begin(), names.end(), name.substr(0, slash + 1)), names.end())
                << name;
        }
        // Folders are left out because `name` ends in a slash for them, and std::filesystem::path
        // does not treat "a/" and "a" as equal.
        if (!item.folder) {
            // Both sides go through u8string so that the bytes are read as UTF-8 on any system,
            // not in the system's own narrow encoding.
            EXPECT_EQ(std::filesystem::path(std::u8string(item.path.begin(), item.path.end())),
                      root.path() / std::filesystem::path(std::u8string(name.begin(), name.end())))
                << name;
        }
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a/", "a/b/", "a/b/c.txt", "empty/", "top.txt"}));
}

TEST(FolderTreeTest, EachItemHasItsOwnIdentity) {
    ScratchFolder root;
    WriteBytes(root.path() / "one", "1");
    WriteBytes(root.path() / "two", "2");
    const std::vector<TreeItem> tree = ListFolderTree(PathText(root.path()));
    // An assertion that stops the test, since the next line indexes both items.
    ASSERT_EQ(tree.size(), 2u);
    EXPECT_FALSE(tree[0].identity == tree[1].identity);
}

TEST(FolderTreeTest, ARootThatIsNoFolderIsAClearError) {
    ScratchFolder root;
    WriteBytes(root.path() / "file", "x");
    // The first path exists and fails the folder test; the second already fails when it is
    // examined. Each needs its own message.
    const std::pair<std::string, const char*> cases[] = {
        {PathText(root.path() / "file"), "is not a folder"},
        {PathText(root.path() / "missing"), "cannot examine the folder"},
    };
    for (const auto& [path, text] : cases) {
        try {
            ListFolderTree(path);
            // Records the failure without leaving the loop, so the other case still runs.
            ADD_FAILURE() << path << " was listed";
        } catch (const PackageError& error) {
            EXPECT_THAT(error.what(), HasSubstr(text));
        }
    }
}

TEST(FolderTreeTest, ATreeFileReadsItsBytes) {
    ScratchFolder root;
    WriteBytes(root.path() / "data", "0123456789");
    const std::vector<TreeItem> tree = ListFolderTree(PathText(root.path()));
    ASSERT_EQ(tree.size(), 1u);
    const auto file = OpenTreeFile(tree[0]);
    EXPECT_EQ(file->Size(), 10u);
    char middle[4] = {};
    // Four bytes from offset 3 are "3456", which shows that the offset is honoured and not just
    // the start of the file read.
    file->ReadAt(3, middle, 4);
    EXPECT_EQ(std::string(middle, 4), "3456");
    // From offset 8 only "89" is left of the four bytes asked for: a partial read must throw, not
    // return short.
    EXPECT_THROW(file->ReadAt(8, middle, 4), PackageError);
}

TEST(NewPackageFileTest, CommitReplacesTheTarget) {
    ScratchFolder root;
    WriteBytes(root.path() / "Arvendel.zip", "the old package");
    {
        // The inner scope destroys the package object before the checks, so they see the folder as
        // its destructor leaves it.
        const auto package = CreatePackageBeside(PathText(root.path() / "Arvendel.zip"));
        package->WriteAt(0, "the new package", 15);
        package->Commit();
    }
    EXPECT_EQ(ReadBytes(root.path() / "Arvendel.zip"), "the new package");
    // One entry is left: the new file has taken the target's name and no second file remains
    // beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.path()), {}), 1);
}

TEST(NewPackageFileTest, WithoutCommitNothingIsLeftAndTheOldPackageStays) {
    ScratchFolder root;
    WriteBytes(root.path() / "Arvendel.zip", "the old package");
    {
        const auto package = CreatePackageBeside(PathText(root.path() / "Arvendel.zip"));
        package->WriteAt(0, "half a package", 14);
        // Two entries while the object lives: the untouched old package and the unfinished one
        // beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.path()), {}), 2);
    }
    EXPECT_EQ(ReadBytes(root.path() / "Arvendel.zip"), "the old package");
    // Back to one entry after the destructor ran without a Commit.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(root.path()), {}), 1);
}

// Pack depends on this: RequireOutsideTree finds a package inside its own folder only by comparing
// these identities. No target exists yet, so the single item in the tree is the uncommitted file,
// whatever its name.
TEST(NewPackageFileTest, ItsIdentityIsTheOneTheTreeShows) {
    ScratchFolder root;
    const auto package = CreatePackageBeside(PathText(root.path() / "Arvendel.zip"));
    const std::vector<TreeItem> tree = ListFolderTree(PathText(root.path()));
    ASSERT_EQ(tree.size(), 1u);
    EXPECT_TRUE(tree[0].identity == package->Identity());
}

// The error comes at creation, which Pack does before it reads the tree, so a wrong target path
// stops it early.
TEST(NewPackageFileTest, AMissingFolderIsAClearError) {
    ScratchFolder root;
    try {
        CreatePackageBeside(PathText(root.path() / "missing" / "Arvendel.zip"));
        FAIL() << "created in a missing folder";
    } catch (const PackageError& error) {
        EXPECT_THAT(error.what(), HasSubstr("cannot create a file beside"));
    }
}

}  // namespace
}  // namespace arvendel::tools::tests
