// Windows platform code: the secret key file's access list lets nobody in
// but the user (and the system account, which reads every file anyway).
#include <aclapi.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <vector>

#include "scratch_folder.h"
#include "secret_key_file.h"

namespace arvendel::tools::tests {
namespace {

std::vector<unsigned char> UserSid() {
    HANDLE token = nullptr;
    EXPECT_TRUE(OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token));
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> information(size);
    EXPECT_TRUE(GetTokenInformation(token, TokenUser, information.data(), size, &size));
    CloseHandle(token);
    const PSID sid = reinterpret_cast<TOKEN_USER*>(information.data())->User.Sid;
    const auto* bytes = static_cast<const unsigned char*>(sid);
    return std::vector<unsigned char>(bytes, bytes + GetLengthSid(sid));
}

TEST(SecretKeyFileWin32Test, OnlyTheUserHasAccess) {
    testsupport::ScratchFolder folder;
    const std::wstring path = (folder.path() / "secret.key").wstring();
    CreateSecretKeyFile((folder.path() / "secret.key").string(), "key");

    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ASSERT_EQ(GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, &acl, nullptr, &descriptor),
              static_cast<DWORD>(ERROR_SUCCESS));
    ASSERT_NE(acl, nullptr) << "no access list: everybody has access";
    const std::vector<unsigned char> user = UserSid();
    PSID system = nullptr;
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    ASSERT_TRUE(AllocateAndInitializeSid(&ntAuthority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0,
                                         0, 0, &system));
    bool userAllowed = false;
    for (DWORD index = 0; index < acl->AceCount; ++index) {
        void* ace = nullptr;
        ASSERT_TRUE(GetAce(acl, index, &ace));
        const auto* header = static_cast<ACE_HEADER*>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            continue;
        }
        auto* sid = reinterpret_cast<PSID>(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart);
        const bool isUser = EqualSid(sid, const_cast<unsigned char*>(user.data()));
        userAllowed = userAllowed || isUser;
        EXPECT_TRUE(isUser || EqualSid(sid, system)) << "entry " << index << " lets someone in";
    }
    EXPECT_TRUE(userAllowed) << "the user cannot use the key";
    FreeSid(system);
    LocalFree(descriptor);
}

}  // namespace
}  // namespace arvendel::tools::tests
