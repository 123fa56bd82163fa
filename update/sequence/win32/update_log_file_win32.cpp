// Windows platform code: the run's log file, made anew each run with an access
// list that lets only the user in, never through a link.
#include <windows.h>

#include "update_log.h"
#include "user_only_security.h"
#include "win32_error.h"

namespace arvendel::sequence {

namespace {

class Win32LogFile : public LogFile {
  public:
    explicit Win32LogFile(HANDLE handle) : handle_(handle) {}
    void Write(std::string_view text) override {
        DWORD written = 0;
        // A full disk costs the log, not the update.
        WriteFile(handle_.Get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    }

  private:
    UniqueHandle handle_;
};

}  // namespace

std::unique_ptr<LogFile> OpenLogFile(const std::string& path) {
    try {
        UserOnlySecurity security;
        // The last run's log goes first (a link named like it: the link
        // itself), so that the file made below carries our access list;
        // whatever cannot be removed keeps the log from being written.
        DeleteFileA(path.c_str());
        UniqueHandle handle(CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ,
                                        security.Attributes(), CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                                        nullptr));
        if (!handle.Valid()) {
            return nullptr;
        }
        return std::make_unique<Win32LogFile>(handle.Release());
    } catch (const PackageError&) {
        return nullptr;
    }
}

}  // namespace arvendel::sequence
