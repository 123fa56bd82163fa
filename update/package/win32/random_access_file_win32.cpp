// Windows platform code: a file read and written at any offset through its
// handle.
#include <windows.h>

#include "open_error_text.h"
#include "package_error.h"
#include "positioned_io.h"
#include "random_access_file.h"
#include "wide_path.h"
#include "win32_error.h"

namespace arvendel::sequence {

namespace {

// The handle does the work and the path serves the error messages, so a rename of the file would
// change the texts' accuracy and not the I/O.
class HandleFile : public RandomAccessFile {
  public:
    HandleFile(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}

    std::uint64_t Size() const override {
        LARGE_INTEGER size;
        // The system is asked on each call and nothing is cached, so the answer follows earlier
        // writes and truncations.
        if (!GetFileSizeEx(handle_.Get(), &size)) {
            throw PackageError("cannot examine " + path_ + ": " + SystemErrorText(GetLastError()));
        }
        return static_cast<std::uint64_t>(size.QuadPart);
    }

    void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override {
        ReadFully(handle_.Get(), offset, buffer, size, path_, "it ended early");
    }

    void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
        WriteFully(handle_.Get(), offset, data, size, path_);
    }

    void Truncate(std::uint64_t size) override {
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(size);
        // SetEndOfFile cuts the file at the current file pointer, so the pointer has to be moved
        // to the new size first. If the move fails, the second call is skipped and the file keeps
        // its length.
        if (!SetFilePointerEx(handle_.Get(), end, nullptr, FILE_BEGIN) ||
            !SetEndOfFile(handle_.Get())) {
            throw PackageError("cannot shorten " + path_ + ": " + SystemErrorText(GetLastError()));
        }
    }

    void Flush() override {
        // Pushes data the system still buffers out to the disk. A write that was accepted earlier
        // can still fail here, hence the wording of the message.
        if (!FlushFileBuffers(handle_.Get())) {
            throw PackageError("cannot write " + path_ + ": " + SystemErrorText(GetLastError()));
        }
    }

  private:
    UniqueHandle handle_;
    std::string path_;
};

}  // namespace

std::unique_ptr<RandomAccessFile> OpenRandomAccessFile(const std::string& path,
                                                       FileAccess access) {
    // With read access alone, Truncate and Flush end in a PackageError, because SetEndOfFile and
    // FlushFileBuffers need a handle with write access.
    const DWORD rights =
        access == FileAccess::ReadWrite ? GENERIC_READ | GENERIC_WRITE : GENERIC_READ;
    // Shared for reading only: nobody changes the file while it is used.
    UniqueHandle handle(CreateFileW(WidePath(path).c_str(), rights, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    // OPEN_EXISTING never creates a file, so a missing one ends here as "there is no such file". A
    // file that another process holds open for writing fails here too, with a sharing violation.
    if (!handle.Valid()) {
        throw PackageError("cannot open " + path + ": " + OpenErrorText(GetLastError()));
    }
    // A device name (NUL, CON, a pipe) opens too, but is no file.
    if (GetFileType(handle.Get()) != FILE_TYPE_DISK) {
        throw PackageError(path + " is not a regular file");
    }
    return std::make_unique<HandleFile>(handle.Release(), path);
}

}  // namespace arvendel::sequence
