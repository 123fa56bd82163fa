// Linux platform code: what the folder tree refuses and what it records of
// the Unix modes; the mode of a new package.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "folder_tree.h"
#include "package_error.h"
#include "scratch_folder.h"
#include "new_package_file.h"
#include "zip_entry.h"

namespace arvendel::tools::tests {
namespace {

using sequence::PackageError;
using ::testing::HasSubstr;
using testsupport::ScratchFolder;
using testsupport::WriteBytes;

// Runs ListFolderTree over small scratch folders made with symlink, mkfifo and chmod, and checks
// what it refuses and which mode bits it records. The last test creates a package file under two
// umasks and reads its mode back with stat. Modes are written in octal throughout.
TEST(FolderTreePosixTest, LinksAndSpecialFilesAreRefusedByName) {
    struct Case {
        const char* what;
        void (*make)(const std::string& path);
        const char* error;
    };
    // The captureless lambdas convert to plain function pointers. An ASSERT inside one leaves only
    // that lambda, and the loop goes on; the listing then finds nothing odd and the case still
    // fails.
    const Case cases[] = {
        {"a link to a file",
         [](const std::string& path) { ASSERT_EQ(::symlink("real", path.c_str()), 0); },
         "is a symbolic link"},
        {"a link to a folder",
         [](const std::string& path) { ASSERT_EQ(::symlink("/", path.c_str()), 0); },
         "is a symbolic link"},
        {"a dangling link",
         [](const std::string& path) { ASSERT_EQ(::symlink("nowhere", path.c_str()), 0); },
         "is a symbolic link"},
        {"a named pipe",
         [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
         "is a named pipe"},
    };
    for (const Case& test : cases) {
        ScratchFolder root;
        // The odd item lies one folder down, so the walk has to descend to meet it, and the
        // message must give its full path. The link text "real" is resolved from the link's own
        // folder, where that file exists.
        std::filesystem::create_directories(root.path() / "sub");
        WriteBytes(root.path() / "sub" / "real", "real");
        const std::string path = (root.path() / "sub" / "odd").string();
        test.make(path);
        try {
            ListFolderTree(root.path().string());
            ADD_FAILURE() << test.what << " was listed";
        } catch (const PackageError& error) {
            EXPECT_THAT(error.what(), HasSubstr(test.error)) << test.what;
            EXPECT_THAT(error.what(), HasSubstr(path)) << test.what;
        }
    }
}

TEST(FolderTreePosixTest, RecordsTheModeAndTheReadOnlyBit) {
    ScratchFolder root;
    WriteBytes(root.path() / "run.sh", "#!/bin/sh\n");
    WriteBytes(root.path() / "fixed.txt", "x");
    // chmod sets exactly these bits, whereas the mode given to a file as it is created is cut by
    // the umask.
    ASSERT_EQ(::chmod((root.path() / "run.sh").c_str(), 0755), 0);
    ASSERT_EQ(::chmod((root.path() / "fixed.txt").c_str(), 0444), 0);
    std::filesystem::create_directories(root.path() / "folder");
    ASSERT_EQ(::chmod((root.path() / "folder").c_str(), 0750), 0);

    std::map<std::string, std::uint32_t> attributes;
    for (const TreeItem& item : ListFolderTree(root.path().string())) {
        EXPECT_EQ(item.hostSystem, sequence::kHostUnix);
        // The last component is enough as a key, because the three names differ.
        attributes[item.components.back()] = item.externalAttributes;
    }
    // The Unix mode with its file type goes into the upper 16 bits, and DOS attributes are added
    // below. Mode 0444 has no write bit, so fixed.txt is also marked read-only; run.sh, which its
    // owner may write, is not. 040750 is the directory type with rwxr-x---.
    EXPECT_EQ(attributes["run.sh"], 0100755u << 16);
    EXPECT_EQ(attributes["fixed.txt"], 0100444u << 16 | sequence::kAttributeReadOnly);
    EXPECT_EQ(attributes["folder"], 040750u << 16 | sequence::kAttributeDirectory);
}

// A new package asks for 0666 and the umask takes bits away: 022 leaves 0644 and 077 leaves 0600.
TEST(NewPackageFilePosixTest, APackageIsReadableAsTheUmaskAllows) {
    for (const mode_t mask : {mode_t{022}, mode_t{077}}) {
        ScratchFolder root;
        const std::string path = (root.path() / "Arvendel.zip").string();
        // The umask belongs to the whole process, so the old one is put back before an ASSERT can
        // leave the test.
        const mode_t previous = ::umask(mask);
        CreatePackageBeside(path)->Commit();
        ::umask(previous);
        struct stat status;
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 0777, 0666 & ~mask) << "umask " << mask;
    }
}

}  // namespace
}  // namespace arvendel::tools::tests
