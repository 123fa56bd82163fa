// Windows platform code: the secret key file, with an access list that lets
// only the user in.
#include <windows.h>

#include <memory>
#include <vector>

#include "open_error_text.h"
#include "package_error.h"
#include "secret_key.h"
#include "secret_key_file.h"
#include "user_only_security.h"
#include "wide_text.h"
#include "win32_error.h"

namespace arvendel::tools {

using sequence::OpenErrorText;

namespace {

using sequence::PackageError;
using sequence::SystemErrorText;
using sequence::UniqueHandle;
using sequence::UserOnlySecurity;

}  // namespace

// The security attributes go into the create call itself, so the file never exists with wider
// access. A failure after creation removes the file again, so no partly written key stays behind.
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
    // Success needs all three: the write call, the full byte count and the flush to disk. The &&
    // chain skips the flush after a failed or short write.
    const bool complete =
        WriteFile(handle.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
        written == text.size() && FlushFileBuffers(handle.Get());
    // Read before the handle is closed, because closing it can replace the thread's last error.
    const DWORD error = GetLastError();
    // The file was opened with share mode 0, so DeleteFileW would fail with a sharing violation
    // while this handle is open.
    handle.Reset();
    if (!complete) {
        DeleteFileW(widePath.c_str());
        throw PackageError("cannot write " + path + ": " + SystemErrorText(error));
    }
}

SecretText ReadSecretKeyFile(const std::string& path, std::size_t limit) {
    UniqueHandle handle(CreateFileW(WideText(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.Valid()) {
        throw PackageError("cannot open the key file " + path + ": " +
                           OpenErrorText(GetLastError()));
    }
    // One byte more than the limit lets a caller recognise a file that is too long: with a limit
    // of 100, a 100-byte file gives a count of 100, and any longer one gives 101.
    SecretText text(limit + 1);
    DWORD count = 0;
    if (!ReadFile(handle.Get(), text.data(), static_cast<DWORD>(text.size()), &count, nullptr)) {
        const DWORD error = GetLastError();
        throw PackageError("cannot read the key file " + path + ": " + SystemErrorText(error));
    }
    // Drops the unused end of the buffer. An empty file is no error here: ReadFile succeeds with a
    // count of 0.
    text.Shorten(count);
    return text;
}

}  // namespace arvendel::tools
