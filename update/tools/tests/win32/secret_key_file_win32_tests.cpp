// Windows platform code: the secret key file's access list lets nobody in
// but the user (and the system account, which reads every file anyway).
#include <windows.h>

#include <gtest/gtest.h>

#include "scratch_folder.h"
#include "secret_key_file.h"
#include "user_only_access.h"

namespace arvendel::tools::tests {
namespace {

TEST(SecretKeyFileWin32Test, OnlyTheUserHasAccess) {
    testsupport::ScratchFolder folder;
    const std::wstring path = (folder.path() / "secret.key").wstring();
    CreateSecretKeyFile((folder.path() / "secret.key").string(), "key");
    EXPECT_EQ(testsupport::UserOnlyAccessProblem(path), "");
}

}  // namespace
}  // namespace arvendel::tools::tests
