// Linux platform code: what the installation does with Unix permissions, times,
// code page 437 names, the package file's owner and links, and archives made
// by the zip program.
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "all_or_nothing_support.h"
#include "entry_name_encoding.h"
#include "install_package.h"
#include "package_error.h"
#include "test_packages.h"
#include "zip_test_writer.h"

namespace arvendel::sequence::tests {
namespace {

using testsupport::ZipMethod;
using testsupport::ZipTestEntry;
using testsupport::ZipTestWriter;

// Installs packages built in memory into a scratch program folder and inspects the result with
// Unix calls. Install writes the archive to the job's package path and runs InstallPackage with
// the publisher's key; on refusal the tests match the text left in reason_. Tests about the
// package file itself, such as a link in its place or loose permissions, prepare that file on
// their own and call InstallPackage directly. Others run zip, unzip or chattr through the shell,
// so they depend on those programs being installed.
class PosixInstallTest : public testing::Test {
  protected:
    PosixInstallTest() {
        std::filesystem::create_directories(program());
        job_.packagePath = (root_.path() / "Arvendel.zip").string();
        job_.programFolder = program().string() + "/";
    }
    std::filesystem::path program() const { return root_.path() / "program"; }

    bool Install(const std::string& package) {
        WriteBytes(job_.packagePath, package);
        return InstallPackage(&job_, PublisherKeyHex(), &reason_);
    }

    // Returns the file type along with the permission bits. lstat does not follow links, so an
    // entry created as a symbolic link would show up as S_IFLNK.
    mode_t ModeOf(const std::string& name) const {
        struct stat status;
        EXPECT_EQ(::lstat((program() / name).c_str(), &status), 0) << name;
        return status.st_mode;
    }

    ScratchFolder root_;
    UpdateJob job_;
    std::string reason_;
};

// Host system 3 is Unix in the ZIP format, where the mode sits in the upper 16 bits of the
// external attributes: S_IFREG | 04755 is 0x89ED and is stored as 0x89ED0000. The directory flag
// is taken from the same mode, so the two cannot disagree.
ZipTestEntry UnixEntry(std::string name, std::uint32_t mode, std::string data = "data") {
    ZipTestEntry entry;
    entry.name = std::move(name);
    entry.data = std::move(data);
    entry.hostSystem = 3;
    entry.externalAttributes = mode << 16;
    entry.directory = (mode & S_IFMT) == S_IFDIR;
    return entry;
}

TEST_F(PosixInstallTest, PermissionBitsWithoutSpecialBits) {
    ZipTestWriter writer;
    // The leading octal digit holds the set-user-ID (4), set-group-ID (2) and sticky (1) bits. It
    // must be gone after the installation, so 04755 becomes 0755.
    writer.Add(UnixEntry("tool", S_IFREG | 04755));
    writer.Add(UnixEntry("group", S_IFREG | 02770));
    writer.Add(UnixEntry("private", S_IFREG | 0600));
    writer.Add(UnixEntry("shared/", S_IFDIR | 01777));
    writer.Add(UnixEntry("link", S_IFLNK | 0777, "/etc/passwd"));
    ZipTestEntry readOnly;
    readOnly.name = "readonly.txt";
    readOnly.data = "r";
    // DOS attributes: read-only (0x01) and archive (0x20), with no Unix mode in the upper half.
    // Read-only becomes 0444 below; plain.txt shows the ordinary 0644.
    readOnly.externalAttributes = 0x21;
    writer.Add(readOnly).AddFile("plain.txt", "p");
    ASSERT_TRUE(Install(Signed(writer.Build()))) << reason_;

    EXPECT_EQ(ModeOf("tool"), S_IFREG | 0755);
    EXPECT_EQ(ModeOf("group"), S_IFREG | 0770);
    EXPECT_EQ(ModeOf("private"), S_IFREG | 0600);
    // A usual umask of 022 would take write permission from group and others, so 0777 here and
    // 0770 above show that the mode does not depend on it.
    EXPECT_EQ(ModeOf("shared"), S_IFDIR | 0777);
    // A link entry is written as a regular file holding the link's text.
    EXPECT_EQ(ModeOf("link"), S_IFREG | 0644);
    EXPECT_EQ(ReadBytes(program() / "link"), "/etc/passwd");
    EXPECT_EQ(ModeOf("readonly.txt"), S_IFREG | 0444);
    EXPECT_EQ(ModeOf("plain.txt"), S_IFREG | 0644);
}

TEST_F(PosixInstallTest, LastWriteTimeIsTheEntrysLocalTime) {
    ZipTestEntry entry;
    entry.name = "dated.txt";
    entry.data = "d";
    // Years since 1980 take the top seven bits, the month four and the day five: 39 << 9 | 7 << 5
    // | 14 is 0x4EEE.
    entry.dosDate = static_cast<std::uint16_t>((2019 - 1980) << 9 | 7 << 5 | 14);  // 2019-07-14
    // Seconds are stored in steps of two, 30 as 15, so the test needs an even number.
    entry.dosTime = static_cast<std::uint16_t>(13 << 11 | 45 << 5 | 30 / 2);       // 13:45:30
    ASSERT_TRUE(Install(Signed(ZipTestWriter().Add(entry).Build()))) << reason_;
    std::tm local{};
    // tm counts years from 1900 and months from 0, so 119 and 6 are July 2019.
    local.tm_year = 119;
    local.tm_mon = 6;
    local.tm_mday = 14;
    local.tm_hour = 13;
    local.tm_min = 45;
    local.tm_sec = 30;
    // Lets mktime work out whether summer time applies. With 0 the expected time would be an hour
    // off in zones that have it in July.
    local.tm_isdst = -1;
    struct stat status;
    ASSERT_EQ(::stat((program() / "dated.txt").c_str(), &status), 0);
    EXPECT_EQ(status.st_mtime, std::mktime(&local));
}

TEST_F(PosixInstallTest, NamesFromCodePage437AndUtf8) {
    // With false, each byte is read as code page 437, where 0x81 is u with diaeresis, C3 BC in
    // UTF-8. The literals are split because a hex escape swallows every hex digit after it, and
    // "b" and "e" are such digits.
    EXPECT_EQ(NativeEntryName("\x81"
                              "ber \x94l \xe1",
                              false),
              "\xc3\xbc"
              "ber \xc3\xb6l \xc3\x9f");
    EXPECT_EQ(NativeEntryName("\xc3\xbc"
                              "ber",
                              true),
              "\xc3\xbc"
              "ber");
    // In turn: a lead byte with nothing after it, an overlong "/", the surrogate U+D800, U+110000
    // just past the last code point, and a byte that UTF-8 never uses. Accepting the overlong form
    // could slip a path separator into a name.
    for (const char* bad : {"\xc3", "\xc0\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff"}) {
        EXPECT_THROW(NativeEntryName(bad, true), PackageError) << bad;
    }
    ZipTestEntry utf8;
    utf8.name =
        "\xc3\xa9"
        "t\xc3\xa9"
        ".txt";
    utf8.data = "summer";
    // Bit 11 of the general-purpose flags marks the name as UTF-8.
    utf8.flags = 0x0800;
    // 0x82 is e with acute accent in code page 437, so both entries end up with the same native
    // name. The installation accepts this, and the later entry's contents remain.
    ASSERT_TRUE(Install(Signed(ZipTestWriter()
                                   .AddFile("\x82"
                                            "t\x82"
                                            ".txt",
                                            "oem")
                                   .Add(utf8)
                                   .Build())))
        << reason_;
    EXPECT_EQ(ReadBytes(program() / "\xc3\xa9"
                                    "t\xc3\xa9"
                                    ".txt"),
              "summer");
}

TEST_F(PosixInstallTest, PackageMustBeTheUsersOwnRegularFile) {
    // The package as the transfer engine leaves it is fine.
    WriteBytes(job_.packagePath, Signed(ZipTestWriter().AddFile("own", "x").Build()));
    ASSERT_EQ(::chmod(job_.packagePath.c_str(), 0600), 0);
    EXPECT_TRUE(InstallPackage(&job_, PublisherKeyHex(), &reason_)) << reason_;

    const std::string package = Signed(ZipTestWriter().AddFile("a", "b").Build());
    const auto real = root_.path() / "real.zip";
    WriteBytes(real, package);
    // create_symlink throws if the path exists, so this relies on the successful installation
    // above having removed its package.
    std::filesystem::create_symlink(real, job_.packagePath);
    EXPECT_FALSE(InstallPackage(&job_, PublisherKeyHex(), &reason_));
    EXPECT_THAT(reason_, testing::HasSubstr("symbolic link"));

    // Removes the link, not real.zip behind it.
    std::filesystem::remove(job_.packagePath);
    std::filesystem::create_directory(job_.packagePath);
    EXPECT_FALSE(InstallPackage(&job_, PublisherKeyHex(), &reason_));
    EXPECT_THAT(reason_, testing::HasSubstr("not a regular file"));
    std::filesystem::remove(job_.packagePath);

    // 0664 lets the group write and 0646 lets everyone else; either is enough for a refusal, even
    // though the owner is right. The mode is set with chmod because the umask affects what a new
    // file gets.
    for (const mode_t mode : {0664, 0646}) {
        WriteBytes(job_.packagePath, package);
        ASSERT_EQ(::chmod(job_.packagePath.c_str(), mode), 0);
        EXPECT_FALSE(InstallPackage(&job_, PublisherKeyHex(), &reason_));
        EXPECT_THAT(reason_, testing::HasSubstr("changed by other users"));
        std::filesystem::remove(job_.packagePath);
    }

    if (::geteuid() == 0) {
        // Only root can give a file away; as anyone else the case cannot arise
        // from the user's own actions.
        WriteBytes(job_.packagePath, package);
        ASSERT_EQ(::chown(job_.packagePath.c_str(), 65534, 65534), 0);
        EXPECT_FALSE(InstallPackage(&job_, PublisherKeyHex(), &reason_));
        EXPECT_THAT(reason_, testing::HasSubstr("another user"));
    }
    // Only "a" is looked for: "own" was installed by the accepted package at the start.
    EXPECT_FALSE(std::filesystem::exists(program() / "a"));
}

// A write that fails part-way (here: a file-size limit, as a full disk would)
// fails the installation and leaves the folder as it was, with no temporary
// file.
TEST_F(PosixInstallTest, WriteFailureKeepsTheOldFile) {
    WriteBytes(program() / "big.dat", "old contents");
    ZipTestWriter writer;
    // small.txt fits the limit and comes first, so the failure strikes after an entry has already
    // gone through. The 300000 bytes of big.dat exceed the limit of 100000.
    writer.AddFile("small.txt", "fits").AddFile("big.dat", std::string(300000, 'b'));
    // Written before the limit is lowered, so the package itself is complete.
    WriteBytes(job_.packagePath, Signed(writer.Build()));

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. When it is
    // ignored, the write fails with an error that the installation can report.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit goes down. The hard limit stays, so the old value can be set again
    // without privileges.
    limited.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // Limit and signal handler apply to the whole process, so the result is kept and checked only
    // after both are restored.
    const bool installed = InstallPackage(&job_, PublisherKeyHex(), &reason_);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(installed);
    EXPECT_THAT(reason_, testing::HasSubstr("cannot write"));
    // Comparing the whole folder also shows that small.txt was not left behind.
    EXPECT_EQ(Snapshot(program()),
              (std::map<std::string, std::string>{{"big.dat", "old contents"}}));
    EXPECT_TRUE(std::filesystem::exists(job_.packagePath));
}

// The test writer's archives are ordinary ZIP archives to the zip tools too.
TEST_F(PosixInstallTest, WriterArchivesPassUnzipsTest) {
    ZipTestEntry described;
    described.name = "described.txt";
    described.data = std::string(100000, 'd');
    described.dataDescriptor = true;
    ZipTestWriter writer;
    writer.AddDirectory("dir/").AddFile("dir/stored", "s", ZipMethod::Stored).Add(described);
    const auto archive = root_.path() / "writer.zip";
    WriteBytes(archive, Signed(writer.Build()));
    const std::string command = "unzip -tq '" + archive.string() + "' >/dev/null";
    // unzip returns 1 even for mere warnings, so 0 means that it found nothing to remark on, the
    // signature comment included.
    EXPECT_EQ(std::system(command.c_str()), 0);
}

// Archives made by the zip program: deflated and stored entries, folders, and
// data descriptors when it writes to a pipe.
TEST_F(PosixInstallTest, ArchivesMadeByTheZipProgram) {
    const auto content = root_.path() / "content";
    std::filesystem::create_directories(content / "bin" / "plugins");
    WriteBytes(content / "Arvendel.exe", std::string(300000, 'x') + "end");
    WriteBytes(content / "bin" / "plugins" / "wsl_linnet.dll", "linnet");
    WriteBytes(content / "empty.txt", "");
    auto expected = Snapshot(content);
    // The release record is not part of the zipped content but is in the program folder after the
    // installation.
    expected["Arvendel.release"] = FormatRelease(kTestRelease) + "\n";
    const std::string archive = (root_.path() / "made.zip").string();
    // -0 stores without compressing, and -fd forces data descriptors even when zip writes to a
    // file.
    for (const std::string options : {"-q -r", "-q -r -0", "-q -r -fd"}) {
        for (const bool piped : {false, true}) {
            // zip adds to an archive that already exists, so one from the previous round would mix
            // into this one.
            std::filesystem::remove(archive);
            // Changing into the folder first keeps the entry names relative to it. When piped, the
            // first "-" sends the archive to standard output.
            const std::string command =
                "cd '" + content.string() + "' && zip " + options +
                (piped ? " - . > '" + archive + "'" : " '" + archive + "' .");
            ASSERT_EQ(std::system(command.c_str()), 0) << command;
            // Each round starts with an empty folder, so files from an earlier archive cannot hide
            // one that is missing from this one.
            std::filesystem::remove_all(program());
            std::filesystem::create_directories(program());
            ASSERT_TRUE(Install(Signed(ReadBytes(archive)))) << command << ": " << reason_;
            EXPECT_EQ(ProgramFiles(program()), expected) << command;
        }
    }
}

// A folder that cannot be written (immutable) as the target of each entry in
// turn: the staging succeeds, the rename into the folder fails, and every
// earlier rename is undone. Tests run as root, which only the immutable flag
// stops.
TEST(PosixAllOrNothingTest, AnImmutableFolderAtEachEntryChangesNothing) {
    for (int broken = 0; broken < kFiveEntries; ++broken) {
        SCOPED_TRACE("entry " + std::to_string(broken));
        ProgramFolderFixture fixture;
        fixture.WriteOldVersion();
        const auto locked = fixture.Path() / "locked";
        std::filesystem::create_directories(locked);
        const std::string lock = "chattr +i '" + locked.string() + "' 2>/dev/null";
        // The skip leaves the whole test, not just this round, since the remaining rounds would
        // meet the same file system.
        if (std::system(lock.c_str()) != 0) {
            GTEST_SKIP() << "chattr +i does not work on this file system; the immutable "
                            "folder is not tested";
        }
        const FolderState before = fixture.State();
        std::string reason;
        const bool installed = fixture.Install(
            FiveEntryPackage(broken, [](ZipTestEntry& entry) { entry.name = "locked/new.txt"; }),
            &reason);
        const FolderState after = fixture.State();
        const std::string unlock = "chattr -i '" + locked.string() + "'";
        // The flag is cleared before the outcome is checked and before the fixture goes away,
        // because an immutable folder cannot be deleted, even by root.
        ASSERT_EQ(std::system(unlock.c_str()), 0);
        EXPECT_FALSE(installed);
        // The text of EPERM, which the immutable flag causes. Missing write permission would read
        // "Permission denied".
        EXPECT_THAT(reason, testing::HasSubstr("Operation not permitted"));
        EXPECT_EQ(after, before);
    }
}

}  // namespace
}  // namespace arvendel::sequence::tests
