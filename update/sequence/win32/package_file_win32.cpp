// Windows platform code: opening and deleting the package file.
#include <windows.h>

#include "package_error.h"
#include "package_file.h"
#include "positioned_io.h"
#include "wide_path.h"
#include "win32_error.h"

namespace arvendel::sequence {

namespace {

// A package that shrinks while it is read has been changed by someone else.
constexpr const char* kEndedEarly = "it ended early (was it changed while open?)";

class Win32PackageFile : public ByteSource {
  public:
    Win32PackageFile(HANDLE handle, std::uint64_t size) : handle_(handle), size_(size) {}

    std::uint64_t Size() const override { return size_; }

    void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override {
        ReadFully(handle_.Get(), offset, buffer, size, "the package", kEndedEarly);
    }

  private:
    UniqueHandle handle_;
    std::uint64_t size_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenPackageFile(const std::string& path) {
    // Shared for reading only: nobody can change the package while it is
    // checked and extracted.
    UniqueHandle handle(CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!handle.Valid()) {
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
            throw PackageError("there is no package at " + path);
        }
        throw PackageError("cannot open the package " + path + ": " + SystemErrorText(error));
    }
    BY_HANDLE_FILE_INFORMATION information;
    if (!GetFileInformationByHandle(handle.Get(), &information) ||
        (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        throw PackageError("the package " + path + " is not a regular file");
    }
    const std::uint64_t size =
        static_cast<std::uint64_t>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
    return std::make_unique<Win32PackageFile>(handle.Release(), size);
}

void RemovePackageFile(const std::string& path) {
    DeleteFileW(WidePath(path).c_str());
}

}  // namespace arvendel::sequence
