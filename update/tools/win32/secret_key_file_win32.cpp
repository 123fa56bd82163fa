// Windows platform code: the secret key file, with an access list that lets
// only the user in.
#include <windows.h>

#include <memory>
#include <vector>

#include "open_error_text.h"
#include "package_error.h"
#include "secret_key_file.h"
#include "wide_text.h"
#include "win32_error.h"

namespace arvendel::tools {

namespace {

using sequence::PackageError;
using sequence::SystemErrorText;
using sequence::UniqueHandle;

// The user's SID from the process token; PackageError when it cannot be had.
std::vector<unsigned char> CurrentUserSid() {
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
// folder: a key file in a shared folder stays the user's alone.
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
            throw PackageError("cannot make an access list for the key file: " +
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

}  // namespace

void CreateSecretKeyFile(const std::string& path, std::string_view text) {
    UserOnlySecurity security;
    const std::wstring widePath = WideText(path);
    // CREATE_NEW: an existing file, key or not, is never replaced.
    UniqueHandle handle(CreateFileW(widePath.c_str(), GENERIC_WRITE, 0, security.Attributes(),
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.Valid()) {
        const DWORD error = GetLastError();
        throw PackageError("cannot create " + path + ": " + SystemErrorText(error) +
                           (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS
                                ? " (an existing key is never overwritten)"
                                : ""));
    }
    DWORD written = 0;
    const bool complete =
        WriteFile(handle.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
        written == text.size() && FlushFileBuffers(handle.Get());
    const DWORD error = GetLastError();
    handle.Reset();
    if (!complete) {
        DeleteFileW(widePath.c_str());
        throw PackageError("cannot write " + path + ": " + SystemErrorText(error));
    }
}

std::string ReadSecretKeyFile(const std::string& path, std::size_t limit) {
    UniqueHandle handle(CreateFileW(WideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.Valid()) {
        throw PackageError("cannot open the key file " + path + ": " +
                           OpenErrorText(GetLastError()));
    }
    std::string text(limit + 1, '\0');
    DWORD count = 0;
    if (!ReadFile(handle.Get(), text.data(), static_cast<DWORD>(text.size()), &count, nullptr)) {
        const DWORD error = GetLastError();
        WipeSecret(text.data(), text.size());
        throw PackageError("cannot read the key file " + path + ": " + SystemErrorText(error));
    }
    text.resize(count);
    return text;
}

void WipeSecret(void* data, std::size_t size) {
    SecureZeroMemory(data, size);
}

}  // namespace arvendel::tools
