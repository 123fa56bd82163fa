// Windows platform code: a package file opened for signing in place, and a
// new one written beside its target.
#include <windows.h>

#include <atomic>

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

// The file operations over a handle, for either kind of package file.
template <class Interface>
class HandleFile : public Interface {
  public:
    HandleFile(HANDLE handle, std::string path) : handle_(handle), path_(std::move(path)) {}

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

    void Truncate(std::uint64_t size) override {
        LARGE_INTEGER end;
        end.QuadPart = static_cast<LONGLONG>(size);
        if (!SetFilePointerEx(handle_.Get(), end, nullptr, FILE_BEGIN) ||
            !SetEndOfFile(handle_.Get())) {
            throw PackageError("cannot shorten " + path_ + ": " + SystemErrorText(GetLastError()));
        }
    }

    void Sync() override {
        if (!FlushFileBuffers(handle_.Get())) {
            throw PackageError("cannot write " + path_ + ": " + SystemErrorText(GetLastError()));
        }
    }

  protected:
    UniqueHandle handle_;
    std::string path_;
};

using HandlePackageFile = HandleFile<WritablePackageFile>;

class HandleNewPackageFile : public HandleFile<NewPackageFile> {
  public:
    HandleNewPackageFile(HANDLE handle, std::string temporaryPath, std::string targetPath)
        : HandleFile(handle, std::move(temporaryPath)), targetPath_(std::move(targetPath)) {}

    ~HandleNewPackageFile() override {
        if (!committed_) {
            handle_.Reset();
            DeleteFileW(WideText(path_).c_str());
        }
    }
    HandleNewPackageFile(const HandleNewPackageFile&) = delete;
    HandleNewPackageFile& operator=(const HandleNewPackageFile&) = delete;

    FileIdentity Identity() const override {
        BY_HANDLE_FILE_INFORMATION information;
        if (!GetFileInformationByHandle(handle_.Get(), &information)) {
            throw PackageError("cannot examine " + path_ + ": " + SystemErrorText(GetLastError()));
        }
        return {information.dwVolumeSerialNumber,
                static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 |
                    information.nFileIndexLow};
    }

    void Commit() override {
        if (!FlushFileBuffers(handle_.Get()) || !CloseHandle(handle_.Release())) {
            throw PackageError("cannot write " + path_ + ": " + SystemErrorText(GetLastError()));
        }
        if (!MoveFileExW(WideText(path_).c_str(), WideText(targetPath_).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            throw PackageError("cannot replace " + targetPath_ + ": " +
                               SystemErrorText(GetLastError()));
        }
        committed_ = true;
    }

  private:
    std::string targetPath_;
    bool committed_ = false;
};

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
    return std::make_unique<HandlePackageFile>(handle.Release(), path);
}

}  // namespace

std::unique_ptr<WritablePackageFile> OpenWritablePackageFile(const std::string& path) {
    return OpenExistingPackage(path, GENERIC_READ | GENERIC_WRITE);
}

std::unique_ptr<sequence::ByteSource> OpenPackageForReading(const std::string& path) {
    return OpenExistingPackage(path, GENERIC_READ);
}

std::unique_ptr<NewPackageFile> CreatePackageBeside(const std::string& targetPath) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporaryPath = targetPath + "." + std::to_string(GetCurrentProcessId()) + "-" +
                                    std::to_string(counter++) + ".tmp";
        // CREATE_NEW: a file of that name, whoever made it, is never reused.
        HANDLE handle =
            CreateFileW(WideText(temporaryPath).c_str(), GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            return std::make_unique<HandleNewPackageFile>(handle, std::move(temporaryPath),
                                                          targetPath);
        }
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) {
            throw PackageError("cannot create a file beside " + targetPath + ": " +
                               OpenErrorText(error));
        }
    }
    throw PackageError("cannot create a file beside " + targetPath);
}

}  // namespace arvendel::tools
