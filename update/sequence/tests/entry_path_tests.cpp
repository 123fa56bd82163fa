// Entry names made relative to the program folder, and the target paths.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "entry_path.h"
#include "package_error.h"

namespace arvendel::sequence::tests {
namespace {

using Components = std::vector<std::string>;

// Both separators split a name, empty and "." components drop out, and a drive prefix or leading
// separators vanish, so "dir//./file" gives {"dir", "file"}. Only a letter before the colon counts
// as a drive here: "1:file" stays whole. A trailing separator marks a folder, which is why "/" is
// a folder with no components while "C:" has none and is not a folder.
TEST(EntryPathTest, NamesBecomeRelativeComponents) {
    const struct {
        std::string name;
        Components components;
        bool folder;
    } cases[] = {
        {"file.txt", {"file.txt"}, false},
        {"dir/file.txt", {"dir", "file.txt"}, false},
        {"dir\\sub\\file.txt", {"dir", "sub", "file.txt"}, false},
        {"\\file.txt", {"file.txt"}, false},
        {"/file.txt", {"file.txt"}, false},
        {"C:\\file.txt", {"file.txt"}, false},
        {"c:file.txt", {"file.txt"}, false},
        {"C:/dir/", {"dir"}, true},
        {"\\\\server\\share\\f", {"server", "share", "f"}, false},
        {"dir//./file", {"dir", "file"}, false},
        {"dir/", {"dir"}, true},
        {"...x", {"...x"}, false},
        {"a..b/c..", {"a..b", "c.."}, false},
        {"1:file", {"1:file"}, false},
        {"/", {}, true},
        {"C:", {}, false},
    };
    for (const auto& testCase : cases) {
        const EntryPath path = RelativeEntryPath(testCase.name);
        EXPECT_EQ(path.components, testCase.components) << testCase.name;
        EXPECT_EQ(path.namesFolder, testCase.folder) << testCase.name;
    }
}

// Besides plain "..", components made of dots and spaces such as "...", ".. " and ". ." must
// throw, while the table above keeps "...x" because it holds another character.
TEST(EntryPathTest, UpwardComponentsFail) {
    for (const char* name : {"..", "../x", "..\\x", "a/../b", "a\\..", "C:..\\x", "/../x",
                             "a/.../b", "a/.. /b", "a/. ./b", "a/ ../b"}) {
        EXPECT_THROW(RelativeEntryPath(name), PackageError) << name;
    }
}

// Exactly one separator joins folder and components, however many end the folder. Without
// components the result is the folder with its trailing separator removed.
TEST(EntryPathTest, TargetsLieBelowTheProgramFolder) {
    EntryPath path;
    path.components = {"dir", "file.txt"};
    EXPECT_EQ(TargetPath("C:\\Program\\", path, '\\'), "C:\\Program\\dir\\file.txt");
    EXPECT_EQ(TargetPath("C:\\Program\\\\", path, '\\'), "C:\\Program\\dir\\file.txt");
    EXPECT_EQ(TargetPath("C:\\Program", path, '\\'), "C:\\Program\\dir\\file.txt");
    EXPECT_EQ(TargetPath("/opt/arvendel/", path, '/'), "/opt/arvendel/dir/file.txt");
    EXPECT_EQ(TargetPath("/", path, '/'), "/dir/file.txt");
    EXPECT_EQ(TargetPath("/opt/arvendel/", EntryPath{}, '/'), "/opt/arvendel");
}

}  // namespace
}  // namespace arvendel::sequence::tests
