// Linux platform code: a package file opened for signing in place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "package_error.h"
#include "positioned_io.h"
#include "unique_fd.h"
#include "writable_package_file.h"

namespace arvendel::tools {

namespace {

using sequence::ErrorText;
using sequence::PackageError;
using sequence::ReadFully;
using sequence::UniqueFd;
using sequence::WriteFully;

// The file operations over a descriptor.
class FdPackageFile : public WritablePackageFile {
  public:
    FdPackageFile(UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

    // Asked of the system on each call, so the result follows every WriteAt and Truncate, unlike a
    // size kept from opening.
    std::uint64_t Size() const override {
        struct stat status;
        if (::fstat(fd_.Get(), &status) != 0) {
            throw PackageError("cannot examine " + path_ + ": " + ErrorText());
        }
        return static_cast<std::uint64_t>(status.st_size);
    }

    void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override {
        ReadFully(fd_.Get(), offset, buffer, size, path_, "it ended early");
    }

    void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
        WriteFully(fd_.Get(), offset, data, size, path_);
    }

    // ftruncate would also lengthen the file, filling with zero bytes, if `size` were above the
    // present size.
    void Truncate(std::uint64_t size) override {
        if (::ftruncate(fd_.Get(), static_cast<off_t>(size)) != 0) {
            throw PackageError("cannot shorten " + path_ + ": " + ErrorText());
        }
    }

    // Until fsync returns, written bytes may exist only in the system's cache.
    void Sync() override {
        if (::fsync(fd_.Get()) != 0) {
            throw PackageError("cannot write " + path_ + ": " + ErrorText());
        }
    }

  private:
    UniqueFd fd_;
    std::string path_;
};

// Both ways of opening share this function and so the same checks; `access` is O_RDWR or O_RDONLY.
// Without O_CREAT a missing package is an error, not a new empty file.
std::unique_ptr<FdPackageFile> OpenExistingPackage(const std::string& path, int access) {
    UniqueFd fd(::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.Valid()) {
        throw PackageError("cannot open " + path + ": " + ErrorText());
    }
    struct stat status;
    // O_NONBLOCK lets the open of a pipe return at once, and a folder opens for reading too; both
    // are turned away here. A failed fstat gives the same message.
    if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        throw PackageError(path + " is not a regular file");
    }
    return std::make_unique<FdPackageFile>(std::move(fd), path);
}

}  // namespace

std::unique_ptr<WritablePackageFile> OpenWritablePackageFile(const std::string& path) {
    return OpenExistingPackage(path, O_RDWR);
}

// The descriptor itself is read-only, so the system would refuse a write through it.
std::unique_ptr<sequence::ByteSource> OpenPackageForReading(const std::string& path) {
    return OpenExistingPackage(path, O_RDONLY);
}

}  // namespace arvendel::tools
