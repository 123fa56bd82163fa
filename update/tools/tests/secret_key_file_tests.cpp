// The secret key file on this system: written whole, never over an existing
// file, read back with its size bounded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "package_error.h"
#include "scratch_folder.h"
#include "secret_key.h"
#include "secret_key_file.h"
#include "tool_test_paths.h"

namespace arvendel::tools::tests {
namespace {

using sequence::PackageError;
using ::testing::HasSubstr;
using testsupport::ReadBytes;
using testsupport::ScratchFolder;
using testsupport::WriteBytes;

// Exercises CreateSecretKeyFile, ReadSecretKeyFile and WipeSecret on files in a scratch folder.
// Paths go in as UTF-8 through PathText, while ReadBytes and WriteBytes work on the file directly,
// so writing and reading are each checked without the other. The failure tests look at the message
// and also at what is left on disk.
TEST(SecretKeyFileTest, WritesTheTextAndReadsItBack) {
    ScratchFolder folder;
    const std::string path = PathText(folder.path() / "secret.key");
    CreateSecretKeyFile(path, "arvendel-secret-key ed25519 00\n");
    EXPECT_EQ(ReadBytes(folder.path() / "secret.key"), "arvendel-secret-key ed25519 00\n");
    EXPECT_EQ(ReadSecretKeyFile(path, 100).View(), "arvendel-secret-key ed25519 00\n");
}

// The old content is read back after the error, since a file emptied before the refusal would also
// have lost the key.
TEST(SecretKeyFileTest, NeverReplacesAnExistingFile) {
    ScratchFolder folder;
    WriteBytes(folder.path() / "secret.key", "the old key");
    try {
        CreateSecretKeyFile(PathText(folder.path() / "secret.key"), "a new key");
        FAIL() << "an existing file was replaced";
    } catch (const PackageError& error) {
        EXPECT_THAT(error.what(), HasSubstr("never overwritten"));
    }
    EXPECT_EQ(ReadBytes(folder.path() / "secret.key"), "the old key");
}

// The missing parent folder is not created on the way, so a mistyped path leaves no trace.
TEST(SecretKeyFileTest, AFileInAMissingFolderIsAnErrorAndLeavesNothing) {
    ScratchFolder folder;
    EXPECT_THROW(CreateSecretKeyFile(PathText(folder.path() / "missing" / "secret.key"), "key"),
                 PackageError);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "missing"));
}

// With a limit of 10, a file of 5000 bytes yields 11. The extra byte lets a caller tell a file
// that is too long from one of exactly 10 bytes, without reading all of it.
TEST(SecretKeyFileTest, ReadsAtMostOneByteBeyondTheLimit) {
    ScratchFolder folder;
    WriteBytes(folder.path() / "long.key", std::string(5000, 'k'));
    EXPECT_EQ(ReadSecretKeyFile(PathText(folder.path() / "long.key"), 10).View(),
              std::string(11, 'k'));
}

// The message has to name the file as well as the problem.
TEST(SecretKeyFileTest, AMissingFileIsAClearError) {
    ScratchFolder folder;
    try {
        ReadSecretKeyFile(PathText(folder.path() / "missing.key"), 10);
        FAIL() << "a missing key file was read";
    } catch (const PackageError& error) {
        EXPECT_THAT(error.what(), HasSubstr("cannot open the key file"));
        EXPECT_THAT(error.what(), HasSubstr("missing.key"));
    }
}

// Wiping overwrites the bytes in place and leaves the length alone: the 23 characters become 23
// zero bytes.
TEST(SecretKeyFileTest, WipeClearsEveryByte) {
    std::string secret = "a secret of some length";
    WipeSecret(secret.data(), secret.size());
    EXPECT_EQ(secret, std::string(secret.size(), '\0'));
}

}  // namespace
}  // namespace arvendel::tools::tests
