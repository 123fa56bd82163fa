// Linux platform code: the secret key file is mode 0600 whatever the umask.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "scratch_folder.h"
#include "secret_key_file.h"

namespace arvendel::tools::tests {
namespace {

// Creates key files under different umasks and in place of a link, then looks at the result with
// stat. The comparison with 07777 covers the set-user, set-group and sticky bits too. With umask 0
// nothing is taken away, so the file itself must be created with no more than 0600.
TEST(SecretKeyFilePosixTest, ModeIs0600WhateverTheUmask) {
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{077}}) {
        testsupport::ScratchFolder folder;
        const std::string path = (folder.path() / "secret.key").string();
        const mode_t previous = ::umask(mask);
        CreateSecretKeyFile(path, "key");
        ::umask(previous);
        struct stat status;
        ASSERT_EQ(::stat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u) << "umask " << mask;
    }
}

// The link's target does not exist, so a plain creating open would follow the link and make the
// file there. The call must throw, and stat must still find nothing at the target.
TEST(SecretKeyFilePosixTest, ALinkInPlaceOfTheFileIsNotFollowed) {
    testsupport::ScratchFolder folder;
    const std::string target = (folder.path() / "elsewhere").string();
    const std::string path = (folder.path() / "secret.key").string();
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
    EXPECT_ANY_THROW(CreateSecretKeyFile(path, "key"));
    struct stat status;
    EXPECT_NE(::stat(target.c_str(), &status), 0) << "the key was written through the link";
}

}  // namespace
}  // namespace arvendel::tools::tests
