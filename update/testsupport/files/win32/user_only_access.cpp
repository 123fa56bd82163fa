// Windows platform code: reads a file's access list back.
#include "user_only_access.h"

#include <windows.h>

#include <aclapi.h>

#include <vector>

namespace arvendel::testsupport {

namespace {

// Returns the SID as bytes of its own, because the pointer in TOKEN_USER leads into the local
// buffer. Empty when the token cannot be read; the caller then matches no entry to the user and so
// reports a problem.
std::vector<unsigned char> UserSid() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) {
        return {};
    }
    DWORD size = 0;
    // This call is meant to fail: it only stores the needed buffer size in `size`.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::vector<unsigned char> information(size);
    const bool known = size != 0 && GetTokenInformation(token, TokenUser, information.data(), size, &size);
    CloseHandle(token);
    if (!known) {
        return {};
    }
    const PSID sid = reinterpret_cast<TOKEN_USER*>(information.data())->User.Sid;
    const auto* bytes = static_cast<const unsigned char*>(sid);
    return std::vector<unsigned char>(bytes, bytes + GetLengthSid(sid));
}

}  // namespace

std::string UserOnlyAccessProblem(const std::wstring& path) {
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // `acl` points into the memory of `descriptor`, so the descriptor is freed only after the last
    // entry has been looked at.
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                              nullptr, &acl, nullptr, &descriptor) != ERROR_SUCCESS) {
        return "the access list cannot be read";
    }
    std::vector<unsigned char> user = UserSid();
    PSID system = nullptr;
    SID_IDENTIFIER_AUTHORITY ntAuthority = SECURITY_NT_AUTHORITY;
    // If this fails, `system` stays null and an entry for the system account counts as a
    // stranger's.
    AllocateAndInitializeSid(&ntAuthority, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0,
                             &system);
    std::string problem;
    bool userAllowed = false;
    // A missing list and an empty one are opposites in Windows: without a list everybody has
    // access, while a list with no entries lets nobody in and ends at "the user is not let in"
    // below.
    if (acl == nullptr) {
        problem = "no access list: everybody has access";
    }
    for (DWORD index = 0; acl != nullptr && index < acl->AceCount && problem.empty(); ++index) {
        void* ace = nullptr;
        if (!GetAce(acl, index, &ace)) {
            problem = "entry " + std::to_string(index) + " cannot be read";
            break;
        }
        // A deny entry gives nobody access, so it is neither a problem nor proof that the user is
        // let in.
        if (static_cast<ACE_HEADER*>(ace)->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            continue;
        }
        // The SID is stored inside the entry itself, with SidStart as its first bytes, so the
        // field's address is the SID's address.
        auto* sid = reinterpret_cast<PSID>(&static_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart);
        const bool isUser = !user.empty() && EqualSid(sid, user.data());
        userAllowed = userAllowed || isUser;
        // Entries for the user and the system account pass. With the user at index 0 and Everyone
        // at index 1, the result is "entry 1 lets someone in", and the loop ends there.
        if (!isUser && (system == nullptr || !EqualSid(sid, system))) {
            problem = "entry " + std::to_string(index) + " lets someone in";
        }
    }
    if (problem.empty() && !userAllowed) {
        problem = "the user is not let in";
    }
    if (system != nullptr) {
        FreeSid(system);
    }
    LocalFree(descriptor);
    return problem;
}

}  // namespace arvendel::testsupport
