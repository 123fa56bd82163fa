// Windows platform code: a package file opened for signing in place.
#include <windows.h>

#include "open_error_text.h"
#include "package_error.h"
#include "positioned_io.h"
#include "wide_text.h"
#include "win32_error.h"
#include "writable_package_file.h"

namespace arvendel::tools {

namespace {

using sequence::PackageError;
using sequence::ReadFully;
using sequence::SystemErrorText;
using sequence::UniqueHandle;
using sequence::WriteFully;

// The file operations over a handle.
class HandlePackageFile : public WritablePackageFile {
  public:
    // Takes over the handle, which must be valid and owned by nobody else. The path serves only
    // for error messages.
    HandlePackageFile(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}

    // Asks the system on each call and keeps no copy, so the result follows earlier writes and
    // Truncate.
    std::uint64_t Size() const override {
        LARGE_INTEGER size;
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

    // SetEndOfFile cuts at the current file pointer, so the pointer has to be moved first.
    // Truncate(1000) on a file of 1500 bytes drops the last 500; a size beyond the end would
    // lengthen the file instead.
    void Truncate(std::uint64_t size) override {
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(size);
        if (!SetFilePointerEx(handle_.Get(), end, nullptr, FILE_BEGIN) ||
            !SetEndOfFile(handle_.Get())) {
            throw PackageError("cannot shorten " + path_ + ": " + SystemErrorText(GetLastError()));
        }
    }

    // FlushFileBuffers needs a handle with write access, which OpenWritablePackageFile asks for.
    void Sync() override {
        if (!FlushFileBuffers(handle_.Get())) {
            throw PackageError("cannot write " + path_ + ": " + SystemErrorText(GetLastError()));
        }
    }

  private:
    UniqueHandle handle_;
    std::string path_;
};

// Both public open functions come through here and differ only in the access they ask for. On each
// throw after the open, the local UniqueHandle closes the file.
std::unique_ptr<HandlePackageFile> OpenExistingPackage(const std::string& path, DWORD access) {
    // Shared for reading only: nobody changes the package while it is used.
    UniqueHandle handle(CreateFileW(WideText(path).c_str(), access, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.Valid()) {
        throw PackageError("cannot open " + path + ": " + OpenErrorText(GetLastError()));
    }
    // A device name (NUL, CON, a pipe) opens too, but is no file to sign.
    if (GetFileType(handle.Get()) != FILE_TYPE_DISK) {
        throw PackageError(path + " is not a regular file");
    }
    // Release hands the raw handle over, so the local object does not close it on return; from
    // then on the HandlePackageFile owns it.
    return std::make_unique<HandlePackageFile>(handle.Release(), path);
}

}  // namespace

std::unique_ptr<WritablePackageFile> OpenWritablePackageFile(const std::string& path) {
    return OpenExistingPackage(path, GENERIC_READ | GENERIC_WRITE);
}

// Without GENERIC_WRITE, a file that the user may only read opens too. The share mode still
// applies: the open fails while another program has the file open for writing.
std::unique_ptr<sequence::ByteSource> OpenPackageForReading(const std::string& path) {
    return OpenExistingPackage(path, GENERIC_READ);
}

}  // namespace arvendel::tools
