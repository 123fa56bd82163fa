// Windows platform code: files in use and read-only files fail the
// installation, which leaves the folder as it was; OEM names take their ANSI
// form, written in UTF-8.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "all_or_nothing_support.h"
#include "entry_name_encoding.h"
#include "install_package.h"
#include "package_error.h"
#include "test_packages.h"
#include "window_recorder.h"
#include "zip_test_writer.h"

namespace arvendel::sequence::tests {
namespace {

using testsupport::ZipTestEntry;
using testsupport::ZipTestWriter;

// Sets up a program folder holding only an old busy.dll and a signed package of three entries. The
// busy file is the second of them, so a failure there comes after one entry has already been
// handled and shows whether that one is undone.
class Win32InstallTest : public testing::Test {
  protected:
    Win32InstallTest() {
        std::filesystem::create_directories(program());
        job_.packagePath = (root_.path() / "Arvendel.zip").string();
        // The job's folder must end in the separator, which program() lacks.
        job_.programFolder = program().string() + "\\";
        job_.progressBar = &recorder_.progressBar();
        job_.statusText = &recorder_.statusText();
        WriteBytes(program() / "busy.dll", "old library");
        ZipTestWriter writer;
        writer.AddFile("first.txt", "first").AddFile("busy.dll", "new library");
        writer.AddFile("third.txt", "third");
        package_ = Signed(writer.Build());
        WriteBytes(job_.packagePath, package_);
    }
    std::filesystem::path program() const { return root_.path() / "program"; }

    // Nothing is installed, the busy file and the package are unchanged,
    // nothing else is left behind; the reason names the cause and the file.
    void ExpectFailedAtTheBusyFile(window::FailureCause cause,
                                   HANDLE held = INVALID_HANDLE_VALUE) {
        window::FailureReason reason;
        EXPECT_FALSE(InstallPackage(&job_, PublisherKeyHex(), &reason));
        // The handle is closed before the folder is examined: while it is open without sharing,
        // the snapshot could not read busy.dll.
        if (held != INVALID_HANDLE_VALUE) {
            CloseHandle(held);
        }
        EXPECT_THAT(reason.detail, testing::HasSubstr("busy.dll"));
        EXPECT_EQ(reason.cause, cause);
        EXPECT_EQ(reason.file, "busy.dll");
        // One advance out of three: first.txt was counted, busy.dll stopped the run, and third.txt
        // was not reached.
        EXPECT_EQ(
            recorder_.Operations(),
            (std::vector<std::string>{"text installing", "progress.show 0", "progress.total 3",
                                      "progress.advance 1", "text install-failed"}));
        // first.txt must be missing as well, although its progress was already shown.
        EXPECT_EQ(Snapshot(program()),
                  (std::map<std::string, std::string>{{"busy.dll", "old library"}}));
        EXPECT_EQ(ReadBytes(job_.packagePath), package_);
    }

    ScratchFolder root_;
    window::WindowRecorder recorder_;
    UpdateJob job_;
    std::string package_;
};

// The share mode of 0 refuses every other open of the file, including the one RequireMovable makes
// with DELETE access. That gives a sharing violation, which the file layer reports as FileInUse.
TEST_F(Win32InstallTest, FileInUseFailsItsEntry) {
    // Held open as a running program's file is: no sharing at all.
    HANDLE held = CreateFileA((program() / "busy.dll").string().c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ExpectFailedAtTheBusyFile(window::FailureCause::FileInUse, held);
}

TEST_F(Win32InstallTest, ReadOnlyFileFailsItsEntry) {
    const std::string busy = (program() / "busy.dll").string();
    ASSERT_TRUE(SetFileAttributesA(busy.c_str(), FILE_ATTRIBUTE_READONLY));
    ExpectFailedAtTheBusyFile(window::FailureCause::AccessDenied);
    // The attribute must survive: the installation has to refuse the file, not clear the attribute
    // and carry on.
    EXPECT_NE(GetFileAttributesA(busy.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    // DeleteFile refuses read-only files, so the attribute is cleared before the scratch folder is
    // removed.
    SetFileAttributesA(busy.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Replaces the fixture's package with one of a single entry, so busy.dll plays no part here.
TEST_F(Win32InstallTest, EntryAttributesBecomeFileAttributes) {
    ZipTestEntry hidden;
    hidden.name = "hidden.ini";
    hidden.data = "h";
    hidden.externalAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY;
    WriteBytes(job_.packagePath, Signed(ZipTestWriter().Add(hidden).Build()));
    std::string reason;
    ASSERT_TRUE(InstallPackage(&job_, PublisherKeyHex(), &reason)) << reason;
    const std::string path = (program() / "hidden.ini").string();
    // Only the two requested bits are compared; others that the system may set do not matter.
    EXPECT_EQ(GetFileAttributesA(path.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// The expected bytes hold only for this pair of code pages, so the test is skipped on systems set
// up otherwise.
TEST(Win32EntryNameTest, OemAndUtf8NamesTakeTheirAnsiForm) {
    if (GetOEMCP() != 437 || GetACP() != 1252) {
        GTEST_SKIP() << "needs OEM code page 437 and ANSI code page 1252";
    }
    // In code page 437, 0x81 is u-umlaut and 0x94 is o-umlaut; in UTF-8 they become C3 BC and C3
    // B6. The literals are split after the escapes because "b" and "e" are hexadecimal digits and
    // would be read as part of the escape.
    EXPECT_EQ(NativeEntryName("\x81"
                              "ber \x94l",
                              false),
              "\xc3\xbc"
              "ber \xc3\xb6l");
    EXPECT_EQ(NativeEntryName("\xc3\xbc"
                              "ber",
                              true),
              "\xc3\xbc"
              "ber");
    // Not in the ANSI code page: a '?', which no file name may hold.
    EXPECT_EQ(NativeEntryName("\xce\xb1.txt", true), "?.txt");
    // 0xC3 opens a two-byte UTF-8 sequence whose second byte is missing, so the strict conversion
    // refuses it.
    EXPECT_THROW(NativeEntryName("\xc3", true), PackageError);
}

// A file held open without delete sharing as the target of each entry in
// turn: it cannot be moved aside, and the installation changes nothing.
TEST(Win32AllOrNothingTest, AFileHeldOpenAtEachEntryChangesNothing) {
    // Each round has a fresh fixture, and the failing entry moves from first to last, so the
    // undoing is tried with none up to four entries before it.
    for (int broken = 0; broken < kFiveEntries; ++broken) {
        SCOPED_TRACE("entry " + std::to_string(broken));
        ProgramFolderFixture fixture;
        fixture.WriteOldVersion();
        WriteBytes(fixture.Path() / "held.dat", "held");
        const FolderState before = fixture.State();
        // Reading and writing are shared, so the file's contents stay readable to others; only a
        // move or deletion is refused.
        HANDLE held = CreateFileW((fixture.Path() / "held.dat").wstring().c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        std::string reason;
        const bool installed = fixture.Install(
            FiveEntryPackage(broken, [](ZipTestEntry& entry) { entry.name = "held.dat"; }),
            &reason);
        // Released before the state is compared and the fixture goes, since a held file could not
        // be deleted.
        CloseHandle(held);
        EXPECT_FALSE(installed);
        EXPECT_THAT(reason, testing::HasSubstr("held.dat"));
        EXPECT_EQ(fixture.State(), before);
    }
}

}  // namespace
}  // namespace arvendel::sequence::tests
