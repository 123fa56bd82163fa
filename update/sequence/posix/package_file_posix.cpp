// Linux platform code: opening and deleting the package file.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "package_error.h"
#include "package_file.h"
#include "positioned_io.h"
#include "unique_fd.h"

namespace arvendel::sequence {

namespace {

// A package that shrinks while it is read has been changed by someone else.
constexpr const char* kEndedEarly = "it ended early (was it changed while open?)";

class PosixPackageFile : public ByteSource {
  public:
    PosixPackageFile(UniqueFd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}

    std::uint64_t Size() const override { return size_; }

    void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override {
        ReadFully(fd_.Get(), offset, buffer, size, "the package", kEndedEarly);
    }

  private:
    UniqueFd fd_;
    std::uint64_t size_;
};

}  // namespace

std::unique_ptr<ByteSource> OpenPackageFile(const std::string& path) {
    // O_NOFOLLOW and the checks on the open descriptor: in a shared temporary
    // folder another user could have placed a link or a file of their own.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.Valid()) {
        if (errno == ENOENT) {
            throw PackageError("there is no package at " + path);
        }
        if (errno == ELOOP) {
            throw PackageError("the package " + path + " is a symbolic link");
        }
        throw PackageError("cannot open the package " + path + ": " + std::strerror(errno));
    }
    struct stat status;
    if (::fstat(fd.Get(), &status) != 0) {
        throw PackageError("cannot examine the package " + path + ": " + std::strerror(errno));
    }
    if (!S_ISREG(status.st_mode)) {
        throw PackageError("the package " + path + " is not a regular file");
    }
    if (status.st_uid != ::geteuid()) {
        throw PackageError("the package " + path + " belongs to another user");
    }
    // Others who may write it could change it between the check and its use.
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        throw PackageError("the package " + path + " can be changed by other users");
    }
    return std::make_unique<PosixPackageFile>(std::move(fd),
                                              static_cast<std::uint64_t>(status.st_size));
}

void RemovePackageFile(const std::string& path) {
    ::unlink(path.c_str());
}

}  // namespace arvendel::sequence
