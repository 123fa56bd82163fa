// Linux platform code: a package file opened for signing in place.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "package_error.h"
#include "unique_fd.h"
#include "writable_package_file.h"

namespace arvendel::tools {

namespace {

using sequence::PackageError;
using sequence::UniqueFd;

std::string ErrorText() {
    return std::strerror(errno);
}

class FdPackageFile : public WritablePackageFile {
  public:
    FdPackageFile(UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

    std::uint64_t Size() const override {
        struct stat status;
        if (::fstat(fd_.Get(), &status) != 0) {
            throw PackageError("cannot examine " + path_ + ": " + ErrorText());
        }
        return static_cast<std::uint64_t>(status.st_size);
    }

    void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override {
        auto* out = static_cast<char*>(buffer);
        while (size > 0) {
            const ssize_t count = ::pread(fd_.Get(), out, size, static_cast<off_t>(offset));
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                throw PackageError("cannot read " + path_ + ": " +
                                   (count < 0 ? ErrorText() : std::string("it ended early")));
            }
            out += count;
            offset += static_cast<std::uint64_t>(count);
            size -= static_cast<std::size_t>(count);
        }
    }

    void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
        const auto* in = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t count = ::pwrite(fd_.Get(), in, size, static_cast<off_t>(offset));
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                throw PackageError("cannot write " + path_ + ": " + ErrorText());
            }
            in += count;
            offset += static_cast<std::uint64_t>(count);
            size -= static_cast<std::size_t>(count);
        }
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

  private:
    UniqueFd fd_;
    std::string path_;
};

}  // namespace

std::unique_ptr<WritablePackageFile> OpenWritablePackageFile(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.Valid()) {
        throw PackageError("cannot open " + path + ": " + ErrorText());
    }
    struct stat status;
    if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        throw PackageError(path + " is not a regular file");
    }
    return std::make_unique<FdPackageFile>(std::move(fd), path);
}

}  // namespace arvendel::tools
