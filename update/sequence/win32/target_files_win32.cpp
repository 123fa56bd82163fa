// Windows platform code: folders and files of the program folder.
#include <windows.h>

#include <atomic>

#include "package_error.h"
#include "target_files.h"
#include "win32_error.h"

namespace arvendel::sequence {

namespace {

constexpr DWORD kMappedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                    FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

DWORD FileAttributes(const EntryMetadata& metadata) {
    const DWORD attributes = metadata.externalAttributes & kMappedAttributes;
    return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// The entry's MS-DOS date and time as local time, the system deciding on
// daylight saving time for that date.
bool LastWriteTime(const EntryMetadata& metadata, FILETIME& result) {
    SYSTEMTIME local{};
    local.wYear = static_cast<WORD>(((metadata.dosDate >> 9) & 0x7F) + 1980);
    local.wMonth = static_cast<WORD>((metadata.dosDate >> 5) & 0x0F);
    local.wDay = static_cast<WORD>(metadata.dosDate & 0x1F);
    local.wHour = static_cast<WORD>((metadata.dosTime >> 11) & 0x1F);
    local.wMinute = static_cast<WORD>((metadata.dosTime >> 5) & 0x3F);
    local.wSecond = static_cast<WORD>((metadata.dosTime & 0x1F) * 2);
    SYSTEMTIME universal;
    return TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) &&
           SystemTimeToFileTime(&universal, &result);
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

class Win32OutputFile : public OutputFile {
  public:
    Win32OutputFile(HANDLE handle, std::string temporaryPath, std::string targetPath)
        : handle_(handle),
          temporaryPath_(std::move(temporaryPath)),
          targetPath_(std::move(targetPath)) {}

    ~Win32OutputFile() override {
        if (!committed_) {
            handle_.Reset();
            DeleteFileA(temporaryPath_.c_str());
        }
    }
    Win32OutputFile(const Win32OutputFile&) = delete;
    Win32OutputFile& operator=(const Win32OutputFile&) = delete;

    void Write(const char* data, std::size_t size) override {
        while (size > 0) {
            DWORD written = 0;
            if (!WriteFile(handle_.Get(), data, static_cast<DWORD>(size), &written, nullptr) ||
                written == 0) {
                throw PackageError("cannot write " + targetPath_ + ": " +
                                   SystemErrorText(GetLastError()));
            }
            data += written;
            size -= written;
        }
    }

    void Commit(const EntryMetadata& metadata) override {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        FILETIME lastWrite;
        SetFileTime(handle_.Get(), &now, &now,
                    LastWriteTime(metadata, lastWrite) ? &lastWrite : &now);
        if (!CloseHandle(handle_.Release())) {
            throw PackageError("cannot write " + targetPath_ + ": " +
                               SystemErrorText(GetLastError()));
        }
        RequireReplaceable();
        // Fails for a file in use or read-only: the old file then stays.
        if (!MoveFileExA(temporaryPath_.c_str(), targetPath_.c_str(), MOVEFILE_REPLACE_EXISTING)) {
            throw PackageError("cannot replace " + targetPath_ + ": " +
                               SystemErrorText(GetLastError()));
        }
        committed_ = true;
        SetFileAttributesA(targetPath_.c_str(), FileAttributes(metadata));
    }

  private:
    // An existing target must open for writing as an overwrite would open it,
    // shared for reading only: a file that another program holds (a running
    // program's file), a read-only file or a folder fails here. The move
    // alone does not catch each of these on every system.
    void RequireReplaceable() const {
        // Checked by name too: a process with administrative rights may open
        // a read-only file for writing on some systems.
        const DWORD attributes = GetFileAttributesA(targetPath_.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
            throw PackageError("cannot replace " + targetPath_ + ": it is read-only");
        }
        UniqueHandle probe(CreateFileA(targetPath_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!probe.Valid()) {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
                throw PackageError("cannot replace " + targetPath_ + ": " + SystemErrorText(error));
            }
        }
    }

    UniqueHandle handle_;
    std::string temporaryPath_;
    std::string targetPath_;
    bool committed_ = false;
};

}  // namespace

void CreateFolders(const std::string& path) {
    // Past a drive ("C:") or the server and share of a UNC path.
    std::size_t start = 0;
    if (path.size() >= 2 && path[1] == ':') {
        start = 2;
    } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        int separators = 0;
        for (start = 2; start < path.size() && separators < 2; ++start) {
            separators += IsSeparator(path[start]) ? 1 : 0;
        }
    }
    for (std::size_t i = start + 1; i <= path.size(); ++i) {
        if (i == path.size() || IsSeparator(path[i])) {
            CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
        }
    }
}

void ApplyFolderMetadata(const std::string& path, const EntryMetadata& metadata) {
    SetFileAttributesA(path.c_str(), FileAttributes(metadata));
}

std::unique_ptr<OutputFile> OutputFile::CreateBeside(const std::string& targetPath) {
    static std::atomic<unsigned> counter{0};
    const std::size_t separator = targetPath.find_last_of("\\/");
    const std::string folder =
        separator == std::string::npos ? "." : targetPath.substr(0, separator);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporaryPath = folder + "\\~arvendel-update-" +
                                    std::to_string(GetCurrentProcessId()) + "-" +
                                    std::to_string(counter++) + ".tmp";
        HANDLE handle = CreateFileA(temporaryPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            return std::make_unique<Win32OutputFile>(handle, std::move(temporaryPath), targetPath);
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            throw PackageError("cannot create a file beside " + targetPath + ": " +
                               SystemErrorText(error));
        }
    }
    throw PackageError("cannot create a file beside " + targetPath);
}

}  // namespace arvendel::sequence
