// Linux platform code: the target file over POSIX file descriptors.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

#include "target_file.h"

namespace arvendel::transfer::platform_file {

Handle OpenForWriting(const std::string& path) {
    // The temporary folder is shared by every user: never follow a link that
    // someone planted, never write into another user's file, never block on
    // a FIFO. A new file is readable by its owner only. Truncation waits until
    // the file has been checked.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) {
        return kNoHandle;
    }
    struct stat status {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
        flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 || ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        return kNoHandle;
    }
    return fd;
}

Handle OpenForContinuing(const std::string& path, std::uint64_t offset) {
    // The same care as above, on a file that must already be there.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return kNoHandle;
    }
    struct stat status {};
    const int flags = ::fcntl(fd, F_GETFL);
    const auto length = static_cast<off_t>(offset);
    if (offset > static_cast<std::uint64_t>(std::numeric_limits<off_t>::max()) ||
        ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_uid != ::geteuid() ||
        status.st_size < length || flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        ::ftruncate(fd, length) != 0 || ::lseek(fd, length, SEEK_SET) != length) {
        ::close(fd);
        return kNoHandle;
    }
    return fd;
}

bool WriteAll(Handle handle, const char* data, std::size_t size) {
    const int fd = static_cast<int>(handle);
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool Close(Handle handle) {
    return ::close(static_cast<int>(handle)) == 0;
}

bool Remove(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

}  // namespace arvendel::transfer::platform_file
