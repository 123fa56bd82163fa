// Windows platform code: a security descriptor that lets only the user in,
// for files that may lie in a shared folder (the secret key, the run's log).
#pragma once

#include <windows.h>

#include <vector>

#include "package_error.h"
#include "win32_error.h"

namespace arvendel::sequence {

// The user's SID from the process token; PackageError when it cannot be had.
inline std::vector<unsigned char> CurrentUserSid() {
    HANDLE rawToken = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &rawToken)) {
        throw PackageError("cannot find out who the user is: " + SystemErrorText(GetLastError()));
    }
    UniqueHandle token(rawToken);
    DWORD size = 0;
    GetTokenInformation(token.Get(), TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> information(size);
    if (size == 0 ||
        !GetTokenInformation(token.Get(), TokenUser, information.data(), size, &size)) {
        throw PackageError("cannot find out who the user is: " + SystemErrorText(GetLastError()));
    }
    const PSID sid = reinterpret_cast<const TOKEN_USER*>(information.data())->User.Sid;
    std::vector<unsigned char> copy(GetLengthSid(sid));
    CopySid(static_cast<DWORD>(copy.size()), copy.data(), sid);
    return copy;
}

// A security descriptor whose access list grants the user full access and
// nobody else anything. It is protected, so nothing is inherited from the
// folder: a file in a shared folder stays the user's alone.
class UserOnlySecurity {
  public:
    UserOnlySecurity() : sid_(CurrentUserSid()) {
        const DWORD aclSize = static_cast<DWORD>(sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) +
                                                 sid_.size() - sizeof(DWORD));
        acl_.resize(aclSize);
        auto* acl = reinterpret_cast<PACL>(acl_.data());
        if (!InitializeAcl(acl, aclSize, ACL_REVISION) ||
            !AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, sid_.data()) ||
            !InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
            !SetSecurityDescriptorOwner(&descriptor_, sid_.data(), FALSE) ||
            !SetSecurityDescriptorDacl(&descriptor_, TRUE, acl, FALSE) ||
            !SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED)) {
            throw PackageError("cannot make an access list: " +
                               SystemErrorText(GetLastError()));
        }
        attributes_.nLength = sizeof attributes_;
        attributes_.lpSecurityDescriptor = &descriptor_;
        attributes_.bInheritHandle = FALSE;
    }
    UserOnlySecurity(const UserOnlySecurity&) = delete;
    UserOnlySecurity& operator=(const UserOnlySecurity&) = delete;

    SECURITY_ATTRIBUTES* Attributes() { return &attributes_; }

  private:
    std::vector<unsigned char> sid_;
    std::vector<unsigned char> acl_;
    SECURITY_DESCRIPTOR descriptor_{};
    SECURITY_ATTRIBUTES attributes_{};
};

}  // namespace arvendel::sequence
