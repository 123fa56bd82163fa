// Windows platform code: files and folders of the program folder and of the
// signing tool, over one owned handle type and the system's wide calls.
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <vector>

#include "file_layer.h"
#include "package_error.h"
#include "positioned_io.h"
#include "wide_path.h"
#include "win32_error.h"

namespace arvendel::sequence {

namespace {

// The attribute bits an entry may set on a file; the rest are masked out. For example, 0x31
// (archive, folder, read-only) becomes 0x21, without the folder bit.
constexpr DWORD kMappedAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                    FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// Sorts system errors into the kinds a failure is reported with. Something already standing at the
// path, or a folder where a file is expected, counts as WrongKind.
FailureKind KindOf(DWORD error) {
    switch (error) {
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_USER_MAPPED_FILE: return FailureKind::FileInUse;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT: return FailureKind::AccessDenied;
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL: return FailureKind::DiskFull;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
        case ERROR_DIRECTORY:
        case ERROR_DIR_NOT_EMPTY: return FailureKind::WrongKind;
        default: return FailureKind::Other;
    }
}

// The default error is read when the call is made, so nothing that may change the last error can
// come between the failed call and this one. Callers that must do more first save the code and
// pass it.
[[noreturn]] void Fail(const std::string& what, const std::string& path,
                       DWORD error = GetLastError()) {
    throw PackageError(KindOf(error), what + " " + path + ": " + SystemErrorText(error), path);
}

DWORD FileAttributes(const EntryMetadata& metadata) {
    const DWORD attributes = metadata.externalAttributes & kMappedAttributes;
    // FILE_ATTRIBUTE_NORMAL is how the system is told "no attributes", and it is valid only on its
    // own.
    return attributes != 0 ? attributes : FILE_ATTRIBUTE_NORMAL;
}

// The entry's MS-DOS date and time as local time, the system deciding on
// daylight saving time for that date.
bool LastWriteTime(const EntryMetadata& metadata, FILETIME& result) {
    SYSTEMTIME local{};
    // The date packs the year since 1980, the month and the day into 7, 4 and 5 bits; the time
    // packs hours, minutes and two-second steps into 5, 6 and 5. So 0x5D93 is 2026-12-19 (46, 12,
    // 19) and 0x8501 is 16:40:02 (16, 40, 1 times 2).
    local.wYear = static_cast<WORD>(((metadata.dosDate >> 9) & 0x7F) + 1980);
    local.wMonth = static_cast<WORD>((metadata.dosDate >> 5) & 0x0F);
    local.wDay = static_cast<WORD>(metadata.dosDate & 0x1F);
    local.wHour = static_cast<WORD>((metadata.dosTime >> 11) & 0x1F);
    local.wMinute = static_cast<WORD>((metadata.dosTime >> 5) & 0x3F);
    local.wSecond = static_cast<WORD>((metadata.dosTime & 0x1F) * 2);
    SYSTEMTIME universal;
    // An impossible date, such as month 0, fails here and the function returns false; SetMetadata
    // then uses the current time.
    return TzSpecificLocalTimeToSystemTime(nullptr, &local, &universal) &&
           SystemTimeToFileTime(&universal, &result);
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

// A file that is deleted again unless MoveOver or Keep completes its work, so an exception on the
// way leaves no partial file behind. It owns the handle, which either of the two closes; reading,
// writing and SetMetadata must therefore come before them.
class Win32NewFile : public NewFile {
  public:
    Win32NewFile(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}

    ~Win32NewFile() override {
        if (!done_) {
            // The handle does not share deletion, so it must be closed before the file can be
            // deleted by name.
            handle_.Reset();
            DeleteFileW(WidePath(path_).c_str());
        }
    }
    Win32NewFile(const Win32NewFile&) = delete;
    Win32NewFile& operator=(const Win32NewFile&) = delete;

    const std::string& Path() const override { return path_; }

    // Appends after the furthest byte written so far, wherever the last WriteAt went.
    void Write(const char* data, std::size_t size) override { WriteAt(end_, data, size); }

    std::uint64_t Size() const override {
        LARGE_INTEGER size;
        if (!GetFileSizeEx(handle_.Get(), &size)) {
            Fail("cannot examine", path_);
        }
        return static_cast<std::uint64_t>(size.QuadPart);
    }

    void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override {
        ReadFully(handle_.Get(), offset, buffer, size, path_, "it ended early");
    }

    void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
        const auto* in = static_cast<const char*>(data);
        // WriteFile takes a 32-bit count, so large data goes out in pieces. A write that succeeds
        // with 0 bytes counts as a failure, since the loop would otherwise never end.
        while (size > 0) {
            OVERLAPPED position = FilePosition(offset);
            DWORD count = 0;
            const DWORD wanted = static_cast<DWORD>(std::min(size, kLargestTransfer));
            if (!WriteFile(handle_.Get(), in, wanted, &count, &position) || count == 0) {
                Fail("cannot write", path_);
            }
            in += count;
            offset += count;
            size -= count;
        }
        // Rewriting earlier bytes must not pull the append position back: after 100 bytes, a
        // WriteAt of 4 bytes at offset 10 leaves it at 100.
        end_ = std::max(end_, offset);
    }

    // The append position follows the new end, so the next Write continues there and leaves no
    // gap.
    void Truncate(std::uint64_t size) override {
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(size);
        if (!SetFilePointerEx(handle_.Get(), end, nullptr, FILE_BEGIN) ||
            !SetEndOfFile(handle_.Get())) {
            Fail("cannot shorten", path_);
        }
        end_ = size;
    }

    // The volume's serial number and the 64-bit file index, joined from its two halves, tell
    // whether two paths lead to the same file.
    FileIdentity Identity() const override {
        BY_HANDLE_FILE_INFORMATION information;
        if (!GetFileInformationByHandle(handle_.Get(), &information)) {
            Fail("cannot examine", path_);
        }
        return {information.dwVolumeSerialNumber,
                static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 |
                    information.nFileIndexLow};
    }

    void Flush() override {
        if (!FlushFileBuffers(handle_.Get())) {
            Fail("cannot write", path_);
        }
    }

    // The times are set through the open handle, but the attributes are only remembered: MoveOver
    // and Keep apply them by name once the file is closed and in place.
    void SetMetadata(const EntryMetadata& metadata) override {
        FILETIME now;
        GetSystemTimeAsFileTime(&now);
        FILETIME lastWrite;
        SetFileTime(handle_.Get(), &now, &now,
                    LastWriteTime(metadata, lastWrite) ? &lastWrite : &now);
        attributes_ = FileAttributes(metadata);
    }

    // The contents are flushed before the rename, so that the target's name does not come to stand
    // for data that was not yet on disk. The handle must be closed first, as it does not share
    // deletion and would block the move. If the move fails, done_ is still false and the
    // destructor deletes the new file.
    void MoveOver(const std::string& targetPath) override {
        Flush();
        Close();
        // Copying between volumes is not allowed for here, so both paths must lie on the same one.
        if (!MoveFileExW(WidePath(path_).c_str(), WidePath(targetPath).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            Fail("cannot replace", targetPath);
        }
        done_ = true;
        ApplyAttributes(targetPath);
    }

    // Leaves the file under the name it was created with. Unlike MoveOver, it does not flush.
    void Keep() override {
        Close();
        done_ = true;
        ApplyAttributes(path_);
    }

  private:
    void Close() {
        // Release gives up ownership first, so the destructor does not close the handle a second
        // time, even when closing fails.
        if (!CloseHandle(handle_.Release())) {
            Fail("cannot write", path_);
        }
    }

    void ApplyAttributes(const std::string& path) const {
        // OpenNew creates the file with normal attributes, so there is nothing to change in that
        // case.
        if (attributes_ != FILE_ATTRIBUTE_NORMAL) {
            SetFileAttributesW(WidePath(path).c_str(), attributes_);
        }
    }

    UniqueHandle handle_;
    std::string path_;
    // Where the next Write goes.
    std::uint64_t end_ = 0;
    DWORD attributes_ = FILE_ATTRIBUTE_NORMAL;
    // True once the file has its final name; the destructor then leaves it alone.
    bool done_ = false;
};

// CREATE_NEW refuses an existing file, so a Win32NewFile only ever deletes a file that was made
// for it.
HANDLE OpenNew(const std::string& path) {
    // Shared for reading only while it is written.
    return CreateFileW(WidePath(path).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                       nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

// Any failure to read the attributes counts as Missing. The reparse point is tested before the
// folder bit because a junction carries both, and it must not pass for an ordinary folder.
PathKind ExaminePath(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(WidePath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return PathKind::Missing;
    }
    if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return PathKind::Other;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? PathKind::Folder : PathKind::File;
}

// Creates each level from the top down. For "C:\a\b" the search starts after the drive and creates
// "C:\a", then "C:\a\b". Results are ignored, since levels that already exist fail too; a folder
// that could not be made shows only when it is used.
void CreateFolders(const std::string& path) {
    // Past a drive ("C:") or the server and share of a UNC path.
    std::size_t start = 0;
    if (path.size() >= 2 && path[1] == ':') {
        start = 2;
    } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
        int separators = 0;
        // Stops just past the second separator after the leading pair: in "\\server\share\a" that
        // is the "a", so neither server nor share is taken for a folder to create.
        for (start = 2; start < path.size() && separators < 2; ++start) {
            separators += IsSeparator(path[start]) ? 1 : 0;
        }
    }
    for (std::size_t i = start + 1; i <= path.size(); ++i) {
        if (i == path.size() || IsSeparator(path[i])) {
            CreateDirectoryW(WidePath(path.substr(0, i)).c_str(), nullptr);
        }
    }
}

void CreateFolder(const std::string& path) {
    if (!CreateDirectoryW(WidePath(path).c_str(), nullptr)) {
        // Saved at once, because ExaminePath makes a system call that may replace the last error.
        // An existing folder is accepted; a file or a link of that name is not.
        const DWORD error = GetLastError();
        if (error != ERROR_ALREADY_EXISTS || ExaminePath(path) != PathKind::Folder) {
            Fail("cannot create the folder", path, error);
        }
    }
}

void ApplyFolderMetadata(const std::string& path, const EntryMetadata& metadata) {
    SetFileAttributesW(WidePath(path).c_str(), FileAttributes(metadata));
}

// A folder that is missing or cannot be listed counts as not empty, so true means that the listing
// was read and held nothing.
bool IsEmptyFolder(const std::string& path) {
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(WidePath(path + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        return false;
    }
    bool empty = true;
    do {
        const std::wstring_view name = found.cFileName;
        // The listing names the folder itself and its parent, which do not count as contents.
        if (name != L"." && name != L"..") {
            empty = false;
            break;
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return empty;
}

void MovePath(const std::string& from, const std::string& to) {
    // Without MOVEFILE_REPLACE_EXISTING: an existing `to` fails the move. A
    // running program's file can be moved; one held without delete sharing
    // cannot.
    if (!MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(), MOVEFILE_WRITE_THROUGH)) {
        Fail("cannot move", from);
    }
}

// Finds out in advance whether a file can be moved aside, and throws with the matching kind if
// not. A missing path passes, as there is nothing to move. The probe is closed on return, so the
// answer holds only for that moment.
void RequireMovable(const std::string& path) {
    const std::wstring wide = WidePath(path);
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        return;
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw PackageError(FailureKind::WrongKind, "cannot replace " + path + ": it is a folder",
                           path);
    }
    // Checked by name: a process with administrative rights may move a
    // read-only file, which the installation leaves as it is.
    if ((attributes & FILE_ATTRIBUTE_READONLY) != 0) {
        throw PackageError(FailureKind::AccessDenied, "cannot replace " + path + ": it is read-only",
                           path);
    }
    // Opened as the move will take it: a file that another program holds
    // without delete sharing fails here, before anything has changed.
    UniqueHandle probe(CreateFileW(wide.c_str(), DELETE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!probe.Valid()) {
        const DWORD error = GetLastError();
        // A file that vanished since its attributes were read is treated like one that was missing
        // from the start.
        if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
            Fail("cannot replace", path, error);
        }
    }
}

// Returns nothing when the file is missing, cannot be read or exceeds the limit; an empty file
// gives an empty string. The disk check keeps device names and pipes, which have no fixed size and
// may block, from being read.
std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) {
    UniqueHandle handle(CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER fileSize;
    if (!handle.Valid() || GetFileType(handle.Get()) != FILE_TYPE_DISK ||
        !GetFileSizeEx(handle.Get(), &fileSize) ||
        static_cast<std::uint64_t>(fileSize.QuadPart) > limit) {
        return std::nullopt;
    }
    // One byte more than the size: a file that grew shows as too long.
    std::string text(static_cast<std::size_t>(fileSize.QuadPart) + 1, '\0');
    std::size_t size = 0;
    // A single read may bring less than was asked for; a count of 0 marks the end of the file.
    while (size < text.size()) {
        DWORD count = 0;
        if (!ReadFile(handle.Get(), text.data() + size, static_cast<DWORD>(text.size() - size),
                      &count, nullptr)) {
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        size += count;
    }
    if (size > limit) {
        return std::nullopt;
    }
    text.resize(size);
    return text;
}

// Hands over the file in blocks of up to 256 KiB. The same buffer is used again for each block, so
// `consume` must not keep the pointer. A read error returns false after earlier blocks were handed
// over, so the caller must then discard what it gathered; an empty file returns true without a
// call.
bool ReadFileBlocks(const std::string& path,
                    const std::function<void(const char* data, std::size_t size)>& consume) {
    UniqueHandle handle(CreateFileW(WidePath(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!handle.Valid() || GetFileType(handle.Get()) != FILE_TYPE_DISK) {
        return false;
    }
    std::vector<char> block(256 * 1024);
    for (;;) {
        DWORD count = 0;
        if (!ReadFile(handle.Get(), block.data(), static_cast<DWORD>(block.size()), &count,
                      nullptr)) {
            return false;
        }
        if (count == 0) {
            return true;
        }
        consume(block.data(), count);
    }
}

// DeleteFileW refuses a read-only file, so the attributes are cleared first. Failure is not
// reported; a caller that needs to know must examine the path afterwards.
void RemoveFile(const std::string& path) {
    const std::wstring wide = WidePath(path);
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileW(wide.c_str());
}

void RemoveTree(const std::string& path) {
    // ExaminePath reports a link or junction as Other, so it is not entered and the files it leads
    // to are not touched.
    if (ExaminePath(path) != PathKind::Folder) {
        RemoveFile(path);
        return;
    }
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(WidePath(path + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring_view name = found.cFileName;
            if (name != L"." && name != L"..") {
                RemoveTree(path + "\\" + Utf8Path(name));
            }
        } while (FindNextFileW(search, &found));
        // An open search holds the folder, so it must be closed before the folder can be removed.
        FindClose(search);
    }
    const std::wstring wide = WidePath(path);
    // A read-only folder cannot be removed either. If something inside could not be deleted,
    // RemoveDirectoryW fails and the folder stays.
    SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryW(wide.c_str());
}

// Does nothing here: MovePath and MoveOver ask for write-through with each move instead.
void FlushFolder(const std::string&) {}

bool FlushVolume(const std::string&) {
    // A volume handle's flush covers the files that are open on it, and
    // needs administrator rights: closed staged files are flushed one by one.
    return false;
}

// FlushFileBuffers needs a handle with write access, even though nothing is written through it.
void FlushFile(const std::string& path) {
    UniqueHandle handle(CreateFileW(WidePath(path).c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.Valid() || !FlushFileBuffers(handle.Get())) {
        Fail("cannot flush", path);
    }
}

// The new file lies in the target's own folder, so that MoveOver stays within one volume. Process
// number and counter keep names apart between processes and threads; a name left by an earlier
// process is skipped by trying the next number, up to 100 times.
std::unique_ptr<NewFile> NewFile::CreateBeside(const std::string& targetPath) {
    static std::atomic<unsigned> counter{0};
    const std::size_t separator = targetPath.find_last_of("\\/");
    // "C:\p\app.exe" gives "C:\p"; a bare "app.exe" gives the current folder.
    const std::string folder =
        separator == std::string::npos ? "." : targetPath.substr(0, separator);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string path = folder + "\\~arvendel-update-" + std::to_string(GetCurrentProcessId()) +
                           "-" + std::to_string(counter++) + ".tmp";
        const HANDLE handle = OpenNew(path);
        if (handle != INVALID_HANDLE_VALUE) {
            return std::make_unique<Win32NewFile>(handle, std::move(path));
        }
        const DWORD error = GetLastError();
        // Only a name already taken is worth another attempt; a full disk or denied access would
        // fail again, so it is reported at once.
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            Fail("cannot create a file beside", targetPath, error);
        }
    }
    throw PackageError("cannot create a file beside " + targetPath);
}

// Here the name is fixed, so an existing file is an error, reported as WrongKind, and is left
// unchanged.
std::unique_ptr<NewFile> NewFile::CreateAt(const std::string& path) {
    const HANDLE handle = OpenNew(path);
    if (handle == INVALID_HANDLE_VALUE) {
        Fail("cannot create", path);
    }
    return std::make_unique<Win32NewFile>(handle, path);
}

}  // namespace arvendel::sequence
