// Linux platform code: a package file opened for signing in place, and a new
// one written beside its target.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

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

// The file operations over a descriptor, for either kind of package file.
template <class Interface>
class FdFile : public Interface {
  public:
    FdFile(UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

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

    void Truncate(std::uint64_t size) override {
        if (::ftruncate(fd_.Get(), static_cast<off_t>(size)) != 0) {
            throw PackageError("cannot shorten " + path_ + ": " + ErrorText());
        }
    }

    void Sync() override {
        if (::fsync(fd_.Get()) != 0) {
            throw PackageError("cannot write " + path_ + ": " + ErrorText());
        }
    }

  protected:
    UniqueFd fd_;
    std::string path_;
};

using FdPackageFile = FdFile<WritablePackageFile>;

// The mode a file made with open(..., 0666) would have under the umask: a
// package is published, so others may read it as they may read any file of
// the user's.
mode_t PublishedMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

class FdNewPackageFile : public FdFile<NewPackageFile> {
  public:
    FdNewPackageFile(UniqueFd fd, std::string temporaryPath, std::string targetPath)
        : FdFile(std::move(fd), std::move(temporaryPath)), targetPath_(std::move(targetPath)) {}

    ~FdNewPackageFile() override {
        if (!committed_) {
            fd_.Reset();
            ::unlink(path_.c_str());
        }
    }
    FdNewPackageFile(const FdNewPackageFile&) = delete;
    FdNewPackageFile& operator=(const FdNewPackageFile&) = delete;

    FileIdentity Identity() const override {
        struct stat status;
        if (::fstat(fd_.Get(), &status) != 0) {
            throw PackageError("cannot examine " + path_ + ": " + ErrorText());
        }
        return {static_cast<std::uint64_t>(status.st_dev),
                static_cast<std::uint64_t>(status.st_ino)};
    }

    void Commit() override {
        if (::fchmod(fd_.Get(), PublishedMode()) != 0 || ::fsync(fd_.Get()) != 0 ||
            ::close(fd_.Release()) != 0) {
            throw PackageError("cannot write " + path_ + ": " + ErrorText());
        }
        if (::rename(path_.c_str(), targetPath_.c_str()) != 0) {
            throw PackageError("cannot replace " + targetPath_ + ": " + ErrorText());
        }
        committed_ = true;
    }

  private:
    std::string targetPath_;
    bool committed_ = false;
};

std::unique_ptr<FdPackageFile> OpenExistingPackage(const std::string& path, int access) {
    UniqueFd fd(::open(path.c_str(), access | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.Valid()) {
        throw PackageError("cannot open " + path + ": " + ErrorText());
    }
    struct stat status;
    if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        throw PackageError(path + " is not a regular file");
    }
    return std::make_unique<FdPackageFile>(std::move(fd), path);
}

}  // namespace

std::unique_ptr<WritablePackageFile> OpenWritablePackageFile(const std::string& path) {
    return OpenExistingPackage(path, O_RDWR);
}

std::unique_ptr<sequence::ByteSource> OpenPackageForReading(const std::string& path) {
    return OpenExistingPackage(path, O_RDONLY);
}

std::unique_ptr<NewPackageFile> CreatePackageBeside(const std::string& targetPath) {
    // mkstemp: a fresh name that nobody else can have taken, opened for this
    // process alone.
    std::string temporaryPath = targetPath + ".XXXXXX";
    UniqueFd fd(::mkstemp(temporaryPath.data()));
    if (!fd.Valid()) {
        throw PackageError("cannot create a file beside " + targetPath + ": " + ErrorText());
    }
    return std::make_unique<FdNewPackageFile>(std::move(fd), std::move(temporaryPath), targetPath);
}

}  // namespace arvendel::tools
