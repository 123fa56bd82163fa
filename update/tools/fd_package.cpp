// Linux platform code: a package file opened for signing in place.
#include "fd_package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "package_error.h"

namespace arvendel::tools {

using sequence::PackageError;

namespace {

// Describes the calling thread's current errno, so it is meaningful only right after a failed
// system call.
std::string ErrorText() {
    return std::strerror(errno);
}

}  // namespace

FdPackage::FdPackage(const std::string& path) : path_(path) {
    // The file's type is known only after opening, so the flags guard against other kinds:
    // O_NONBLOCK avoids waiting on a device, and O_NOCTTY keeps a terminal from becoming the
    // controlling one. Without O_CREAT, a missing file is an error.
    fd_ = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) {
        throw PackageError("cannot open " + path + ": " + ErrorText());
    }
    struct stat status;
    // Examines the open descriptor rather than the path, so the file checked is the file used. The
    // descriptor is closed by hand because the destructor does not run when a constructor throws.
    if (::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd_);
        throw PackageError(path + " is not a regular file");
    }
}

FdPackage::~FdPackage() {
    ::close(fd_);
}

std::uint64_t FdPackage::Size() const {
    struct stat status;
    if (::fstat(fd_, &status) != 0) {
        throw PackageError("cannot examine " + path_ + ": " + ErrorText());
    }
    return static_cast<std::uint64_t>(status.st_size);
}

// Fills the whole buffer or throws. pread may return less than asked: if 10000 bytes at offset 100
// yield 4096, the next round asks for 5904 at 4196.
void FdPackage::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) {
    auto* out = static_cast<char*>(buffer);
    while (size > 0) {
        const ssize_t count = ::pread(fd_, out, size, static_cast<off_t>(offset));
        // A signal interrupted the call before anything was read, so the same range is tried
        // again.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        // A count of 0 means end of file and sets no errno, hence the fixed text.
        if (count <= 0) {
            throw PackageError("cannot read " + path_ + ": " +
                               (count < 0 ? ErrorText() : std::string("it ended early")));
        }
        out += count;
        offset += static_cast<std::uint64_t>(count);
        size -= static_cast<std::size_t>(count);
    }
}

// Loops over partial writes as ReadAt does. Writing past the end grows the file, and bytes written
// before a failure stay in it.
void FdPackage::WriteAt(std::uint64_t offset, const void* data, std::size_t size) {
    const auto* in = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t count = ::pwrite(fd_, in, size, static_cast<off_t>(offset));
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

void FdPackage::Truncate(std::uint64_t size) {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) {
        throw PackageError("cannot shorten " + path_ + ": " + ErrorText());
    }
}

void FdPackage::Sync() {
    if (::fsync(fd_) != 0) {
        throw PackageError("cannot write " + path_ + ": " + ErrorText());
    }
}

}  // namespace arvendel::tools
