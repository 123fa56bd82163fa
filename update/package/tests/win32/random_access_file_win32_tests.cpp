// Windows platform code: a package that another program holds open for
// reading only (a web server sending it, say) can be checked, though not
// signed in place.
#include <gtest/gtest.h>
#include <windows.h>

#include "package_error.h"
#include "random_access_file.h"
#include "scratch_folder.h"

namespace arvendel::sequence::tests {
namespace {

TEST(RandomAccessFileWin32Test, AFileOpenElsewhereForReadingIsReadButNotWritten) {
    testsupport::ScratchFolder folder;
    const auto path = folder.path() / "package.zip";
    testsupport::WriteBytes(path, "PK bytes");
    // Shares reading only: nobody may open the file for writing meanwhile.
    const HANDLE reader = CreateFileW(path.wstring().c_str(), GENERIC_READ, FILE_SHARE_READ,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);

    const auto package = OpenRandomAccessFile(path.string(), FileAccess::Read);
    ASSERT_EQ(package->Size(), 8u);
    char bytes[8] = {};
    package->ReadAt(0, bytes, sizeof bytes);
    EXPECT_EQ(std::string(bytes, sizeof bytes), "PK bytes");
    EXPECT_THROW(OpenRandomAccessFile(path.string(), FileAccess::ReadWrite), PackageError);
    CloseHandle(reader);
}

}  // namespace
}  // namespace arvendel::sequence::tests
