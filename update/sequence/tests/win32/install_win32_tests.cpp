// Windows platform code: files in use and read-only files fail their entry
// and stay as they were; OEM names arrive in the ANSI code page.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

class Win32InstallTest : public testing::Test {
  protected:
    Win32InstallTest() {
        std::filesystem::create_directories(program());
        job_.packagePath = (root_.path() / "Arvendel.zip").string();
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

    // The entry before the busy file is installed, the busy file and the
    // package are unchanged, nothing else is left behind.
    void ExpectFailedAtTheBusyFile(HANDLE held = INVALID_HANDLE_VALUE) {
        window::FailureReason reason;
        EXPECT_FALSE(InstallPackage(&job_, PublisherKeyHex(), &reason));
        if (held != INVALID_HANDLE_VALUE) {
            CloseHandle(held);
        }
        EXPECT_THAT(reason.detail, testing::HasSubstr("busy.dll"));
        EXPECT_EQ(reason.cause, window::FailureCause::WriteFailed);
        EXPECT_EQ(reason.file, "busy.dll");
        EXPECT_EQ(
            recorder_.Operations(),
            (std::vector<std::string>{"text installing", "progress.show 0", "progress.total 3",
                                      "progress.advance 1", "text install-failed"}));
        EXPECT_EQ(Snapshot(program()), (std::map<std::string, std::string>{
                                           {"busy.dll", "old library"}, {"first.txt", "first"}}));
        EXPECT_EQ(ReadBytes(job_.packagePath), package_);
    }

    ScratchFolder root_;
    window::WindowRecorder recorder_;
    UpdateJob job_;
    std::string package_;
};

TEST_F(Win32InstallTest, FileInUseFailsItsEntry) {
    // Held open as a running program's file is: no sharing at all.
    HANDLE held = CreateFileA((program() / "busy.dll").string().c_str(), GENERIC_READ, 0, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    ExpectFailedAtTheBusyFile(held);
}

TEST_F(Win32InstallTest, ReadOnlyFileFailsItsEntry) {
    const std::string busy = (program() / "busy.dll").string();
    ASSERT_TRUE(SetFileAttributesA(busy.c_str(), FILE_ATTRIBUTE_READONLY));
    ExpectFailedAtTheBusyFile();
    EXPECT_NE(GetFileAttributesA(busy.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    SetFileAttributesA(busy.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Win32InstallTest, EntryAttributesBecomeFileAttributes) {
    ZipTestEntry hidden;
    hidden.name = "hidden.ini";
    hidden.data = "h";
    hidden.externalAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY;
    WriteBytes(job_.packagePath, Signed(ZipTestWriter().Add(hidden).Build()));
    std::string reason;
    ASSERT_TRUE(InstallPackage(&job_, PublisherKeyHex(), &reason)) << reason;
    const std::string path = (program() / "hidden.ini").string();
    EXPECT_EQ(GetFileAttributesA(path.c_str()) & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY),
              static_cast<DWORD>(FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY));
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Win32EntryNameTest, OemAndUtf8NamesBecomeAnsi) {
    if (GetOEMCP() != 437 || GetACP() != 1252) {
        GTEST_SKIP() << "needs OEM code page 437 and ANSI code page 1252";
    }
    EXPECT_EQ(NativeEntryName("\x81"
                              "ber \x94l",
                              false),
              "\xfc"
              "ber \xf6l");
    EXPECT_EQ(NativeEntryName("\xc3\xbc"
                              "ber",
                              true),
              "\xfc"
              "ber");
    EXPECT_THROW(NativeEntryName("\xc3", true), PackageError);
}

}  // namespace
}  // namespace arvendel::sequence::tests
