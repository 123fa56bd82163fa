// Making a package of a folder tree: entry names by the installation's own
// rules, a fixed order, and a package that the installation puts back exactly
// as the tree was.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ctime>

#include "entry_list_signing.h"
#include "folder_commit.h"
#include "folder_tree.h"
#include "hex_text.h"
#include "install_package.h"
#include "package_error.h"
#include "package_maker.h"
#include "package_signing.h"
#include "release_number.h"
#include "release_record.h"
#include "scratch_folder.h"
#include "file_layer.h"
#include "tool_test_paths.h"
#include "zip_reader.h"

namespace arvendel::tools::tests {
namespace {

using sequence::PackageError;
using ::testing::HasSubstr;
using testsupport::ReadBytes;
using testsupport::ScratchFolder;
using testsupport::Snapshot;
using testsupport::WriteBytes;

// Checks how a list of tree items becomes package entries and how those entries become an archive.
// The first tests build items by hand and pass them to EntryOf or PackageEntries, so names, times
// and order are checked without touching a disk. The later ones write real files under a scratch
// folder and send them through ListFolderTree, PackageEntries and WritePackageArchive. One of them
// then signs the archive and installs it, and compares the result with the tree it came from.
TreeItem Item(std::vector<std::string> components, bool folder = false) {
    TreeItem item;
    item.components = std::move(components);
    item.folder = folder;
    return item;
}

// Each row is either taken or refused, and storedName decides which. A taken folder gets a closing
// slash, so the components bin and lib give "bin/lib/" as a folder. The utf8 flag is expected only
// where the name has bytes outside ASCII.
TEST(PackageEntryTest, NamesByTheInstallationsRules) {
    struct Case {
        std::vector<std::string> components;
        bool folder;
        const char* storedName;  // nullptr: refused
        bool utf8;
        const char* error;
    };
    const Case cases[] = {
        {{"readme.txt"}, false, "readme.txt", false, nullptr},
        {{"bin", "lib", "a.dll"}, false, "bin/lib/a.dll", false, nullptr},
        {{"bin", "lib"}, true, "bin/lib/", false, nullptr},
        {{"a..b", ".hidden"}, false, "a..b/.hidden", false, nullptr},
        {{"caf\xC3\xA9.txt"}, false, "caf\xC3\xA9.txt", true, nullptr},
        // Dots and blanks with two dots or more lead upward, where Windows
        // drops the trailing ones.
        {{"..."}, false, nullptr, false, "Update refuses the name"},
        {{"a", ". ."}, true, nullptr, false, "Update refuses the name"},
        {{"bin", ".. "}, false, nullptr, false, "Update refuses the name"},
        // Not UTF-8, so no name in any character set.
        {{"bad\xFF.txt"}, false, nullptr, false, "Update refuses the name"},
        // The installation drops a drive prefix and splits at backslashes.
        {{"c:x.txt"}, false, nullptr, false, "Update would write it as \"x.txt\""},
        {{"a\\b.txt"}, false, nullptr, false, "Update would write it as \"a/b.txt\""},
        // The installation's own record, as a file or a folder; deeper down
        // the name is free.
        {{"Arvendel.release"}, false, nullptr, false, "record of the installed release"},
        {{"Arvendel.release"}, true, nullptr, false, "record of the installed release"},
        {{"docs", "Arvendel.release"}, false, "docs/Arvendel.release", false, nullptr},
        // The installation's journal, staging area and backup alike.
        {{"Arvendel.journal"}, false, nullptr, false, "Arvendel.journal under that name"},
        {{"Arvendel.staging"}, true, nullptr, false, "Arvendel.staging under that name"},
        {{"Arvendel.previous", "old.dll"}, false, nullptr, false,
         "Arvendel.previous under that name"},
        {{"docs", "Arvendel.previous"}, true, "docs/Arvendel.previous/", false, nullptr},
        // The name of the package's entry list.
        {{"Arvendel.entries"}, false, nullptr, false, "entry list takes that name"},
        {{"Arvendel.entries", "x.txt"}, false, nullptr, false, "entry list takes that name"},
        {{"docs", "Arvendel.entries"}, false, "docs/Arvendel.entries", false, nullptr},
    };
    for (const Case& test : cases) {
        const TreeItem item = Item(test.components, test.folder);
        if (test.storedName != nullptr) {
            const PackageEntry entry = EntryOf(item);
            EXPECT_EQ(entry.item.name, test.storedName);
            EXPECT_EQ(entry.item.utf8Name, test.utf8) << test.storedName;
            // The entry points at the caller's item and holds no copy of it, so an item must
            // outlive the entries made from it.
            EXPECT_EQ(entry.source, &item);
            continue;
        }
        // ADD_FAILURE records a name wrongly taken and lets the loop go on, so one bad row does
        // not hide those after it. An exception of another type is not caught here and fails the
        // test.
        try {
            EntryOf(item);
            ADD_FAILURE() << test.error << ": taken";
        } catch (const PackageError& error) {
            EXPECT_THAT(error.what(), HasSubstr(test.error));
        }
    }
}

// The mode sits in the upper 16 bits of the attributes: 0100755 is a regular file with rwxr-xr-x,
// 0x81ED in hex, so the value is 0x81ED0000. It must arrive unchanged, while the time is converted
// to the DOS form.
TEST(PackageEntryTest, TimeAndAttributesComeFromTheItem) {
    TreeItem item = Item({"run.sh"});
    item.modified = {2024, 3, 5, 6, 7, 9};
    item.hostSystem = sequence::kHostUnix;
    item.externalAttributes = 0100755u << 16;
    const PackageEntry entry = EntryOf(item);
    EXPECT_EQ(entry.item.modified.date, sequence::ToDosDateTime(item.modified).date);
    EXPECT_EQ(entry.item.modified.time, sequence::ToDosDateTime(item.modified).time);
    EXPECT_EQ(entry.item.hostSystem, sequence::kHostUnix);
    EXPECT_EQ(entry.item.externalAttributes, 0100755u << 16);
}

// The order is that of the bytes in the stored name, slash included. "B" (0x42) comes before "a"
// (0x61), and "-" (0x2D), "/" (0x2F) and "0" (0x30) put "a-b" before "a/" and "a0" after
// everything in the folder. The closing slash makes a folder's name a prefix of its contents'
// names, so it sorts ahead of them.
TEST(PackageEntryTest, SortedByNameWithEachFolderBeforeItsContents) {
    const std::vector<TreeItem> tree = {
        Item({"a0"}), Item({"a", "x"}),       Item({"a"}, true),     Item({"a-b"}),
        Item({"B"}),  Item({"a", "y"}, true), Item({"a", "y", "z"}),
    };
    std::vector<std::string> names;
    for (const PackageEntry& entry : PackageEntries(tree)) {
        names.push_back(entry.item.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"B", "a-b", "a/", "a/x", "a/y/", "a/y/z", "a0"}));
}

// The refused name stands between two good ones, so neither skipping it nor stopping early with a
// partial list would pass.
TEST(PackageEntryTest, OneRefusedNameRefusesTheTree) {
    EXPECT_THROW(PackageEntries({Item({"fine"}), Item({"..."}), Item({"also fine"})}),
                 PackageError);
}

// A tree of nested folders, an empty file, an empty folder, a name that is
// not ASCII, text that deflates and noise that does not.
void MakeSampleTree(const std::filesystem::path& root) {
    // One call makes bin, bin/lib and bin/lib/deep, and each becomes a folder entry of its own.
    std::filesystem::create_directories(root / "bin" / "lib" / "deep");
    std::filesystem::create_directories(root / "empty folder");
    WriteBytes(root / "readme.txt", "hello\n");
    WriteBytes(root / "bin" / "empty.txt", "");
    // Stored as UTF-8 and flagged so; the installation writes it in the
    // file system's character set.
    WriteBytes(root / "bin" / std::filesystem::path(u8"caf\u00e9.txt"), "menu");
    // The decimal numbers 0 to 19999, one to a line, make 108,890 bytes of highly repetitive text,
    // which deflate shrinks well.
    std::string numbers;
    for (int i = 0; i < 20000; ++i) {
        numbers += std::to_string(i) + "\n";
    }
    WriteBytes(root / "bin" / "lib" / "numbers.txt", numbers);
    std::string noise(70000, '\0');
    // A linear congruential generator with a fixed start gives the same noise in every run, which
    // the comparison of archives needs. The state is unsigned, so it wraps at 32 bits by
    // definition. The top byte is taken because the low bits of such a generator repeat after
    // short periods.
    std::uint32_t state = 7;
    for (char& c : noise) {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    WriteBytes(root / "bin" / "lib" / "deep" / "noise.bin", noise);
}

// The tree stays in a named local because the entries refer to its items until the archive is
// written. The result is the unsigned archive; signing is left to the caller.
std::string PackageOf(const std::filesystem::path& root) {
    const std::vector<TreeItem> tree = ListFolderTree(PathText(root));
    sequence::MemoryFile output;
    WritePackageArchive(PackageEntries(tree), output);
    return output.Bytes();
}

// A full round trip: list, pack, sign, install, and compare two snapshots. Whatever the
// installation adds for itself has to be taken out of the snapshot first, or the two could not be
// equal.
TEST(PackageMakerTest, TheInstallationPutsTheTreeBack) {
    ScratchFolder root;
    MakeSampleTree(root.path() / "tree");
    const sequence::SecretKey key{};
    const sequence::ReleaseNumber release = *sequence::ParseRelease("2.5");
    // Signed as pack signs it, with the entry list, which is not installed.
    const std::string package =
        sequence::SignArchiveWithEntryList(PackageOf(root.path() / "tree"), key, release);
    std::filesystem::create_directories(root.path() / "program");
    WriteBytes(root.path() / "Arvendel.zip", package);

    sequence::UpdateJob job;
    job.packagePath = (root.path() / "Arvendel.zip").string();
    // The program folder is handed over with its closing separator, unlike the package path.
    job.programFolder = (root.path() / "program").string() + sequence::kPathSeparator;
    std::string reason;
    // The public key is derived from the key that signed the package and passed as hex text. If
    // the installation fails, its reason is printed and the test stops, since the snapshot would
    // mean nothing.
    ASSERT_TRUE(
        sequence::InstallPackage(&job, sequence::FormatHex(sequence::PublicKeyOf(key)), &reason))
        << reason;
    auto installed = Snapshot(root.path() / "program");
    EXPECT_EQ(installed[std::string(sequence::kReleaseRecordName)], "2.5.0.0\n");
    installed.erase(std::string(sequence::kReleaseRecordName));
    // The backup of the previous version is the installation's own.
    std::erase_if(installed, [](const auto& item) {
        // The slash is part of the prefix, so a file whose name merely begins like the backup's
        // stays in the comparison.
        return item.first.starts_with(std::string(sequence::kBackupName) + "/");
    });
    EXPECT_EQ(installed, Snapshot(root.path() / "tree"));
}

// Packing twice must give the same bytes, so nothing may depend on the moment of packing or on the
// order in which the file system lists a folder. The archive is then read back to see which method
// each entry got.
TEST(PackageMakerTest, TheSameTreeGivesTheSameArchive) {
    ScratchFolder root;
    MakeSampleTree(root.path() / "tree");
    const std::string first = PackageOf(root.path() / "tree");
    EXPECT_EQ(PackageOf(root.path() / "tree"), first);

    sequence::MemorySource source(first);
    sequence::ZipArchive archive(source, sequence::FindEndRecord(source));
    std::map<std::string, std::uint16_t> methods;
    for (std::size_t index = 0; index < archive.EntryCount(); ++index) {
        methods[archive.Entry(index).name] = archive.Entry(index).method;
    }
    // Comparing the whole map also catches a missing or an extra entry. Only numbers.txt is
    // deflated: folders and the empty file have no data to shrink, and the noise would not get
    // smaller.
    EXPECT_EQ(methods, (std::map<std::string, std::uint16_t>{
                           {"bin/", sequence::kMethodStored},
                           {"bin/caf\xC3\xA9.txt", sequence::kMethodStored},
                           {"bin/empty.txt", sequence::kMethodStored},
                           {"bin/lib/", sequence::kMethodStored},
                           {"bin/lib/deep/", sequence::kMethodStored},
                           {"bin/lib/deep/noise.bin", sequence::kMethodStored},
                           {"bin/lib/numbers.txt", sequence::kMethodDeflated},
                           {"empty folder/", sequence::kMethodStored},
                           // Too short to shrink.
                           {"readme.txt", sequence::kMethodStored},
                       }));
}

TEST(PackageMakerTest, TimesComeFromTheFiles) {
    ScratchFolder root;
    WriteBytes(root.path() / "dated.txt", "x");
    // 2024-03-05 06:07:09 local time: the entry keeps 06:07:08.
    std::tm local{};
    // std::tm counts years from 1900 and months from 0, so 124 is 2024 and 2 is March.
    local.tm_year = 124;
    local.tm_mon = 2;
    local.tm_mday = 5;
    local.tm_hour = 6;
    local.tm_min = 7;
    local.tm_sec = 9;
    // A negative value lets mktime work out whether daylight saving time applies, so the hour
    // holds in any time zone the test runs in.
    local.tm_isdst = -1;
    const auto stamp = std::chrono::system_clock::from_time_t(std::mktime(&local));
    std::filesystem::last_write_time(root.path() / "dated.txt",
                                     std::filesystem::file_time_type::clock::from_sys(stamp));

    const std::vector<TreeItem> tree = ListFolderTree(PathText(root.path()));
    // Stops the test here if the count is wrong, because tree[0] is read next.
    ASSERT_EQ(tree.size(), 1u);
    const PackageEntry entry = EntryOf(tree[0]);
    // A DOS date counts years from 1980, so 2024 is 44, above four bits of month and five of day.
    // A DOS time keeps seconds in steps of two: 9 / 2 gives 4, which reads back as 8.
    EXPECT_EQ(entry.item.modified.date, (44 << 9) | (3 << 5) | 5);
    EXPECT_EQ(entry.item.modified.time, (6 << 11) | (7 << 5) | 4);
}

}  // namespace
}  // namespace arvendel::tools::tests
