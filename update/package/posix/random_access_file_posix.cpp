// Linux platform code: a file read and written at any offset through its
// descriptor.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "package_error.h"
#include "positioned_io.h"
#include "random_access_file.h"
#include "unique_fd.h"

namespace arvendel::sequence {

namespace {

// Owns the descriptor; the path serves the error texts. No size or position is cached, so Size()
// asks the system each time and follows writes and truncations.
class FdFile : public RandomAccessFile {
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

    // A finished write may still sit in the kernel's cache; fsync waits until it has been passed
    // on to the storage.
    void Flush() override {
        if (::fsync(fd_.Get()) != 0) {
            throw PackageError("cannot write " + path_ + ": " + ErrorText());
        }
    }

  private:
    UniqueFd fd_;
    std::string path_;
};

}  // namespace

std::unique_ptr<RandomAccessFile> OpenRandomAccessFile(const std::string& path,
                                                       FileAccess access) {
    const int mode = access == FileAccess::ReadWrite ? O_RDWR : O_RDONLY;
    // O_NONBLOCK keeps the open from waiting for the other end of a FIFO before the test below can
    // refuse it. O_NOCTTY keeps a terminal from becoming the controlling one, and O_CLOEXEC closes
    // the descriptor when another program is executed.
    UniqueFd fd(::open(path.c_str(), mode | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.Valid()) {
        throw PackageError("cannot open " + path + ": " + ErrorText());
    }
    struct stat status;
    // Examines the open descriptor, not the path, so the answer holds for the very file that is
    // read later, even if the path is replaced meanwhile. A failing fstat gives the same text.
    if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        throw PackageError(path + " is not a regular file");
    }
    return std::make_unique<FdFile>(std::move(fd), path);
}

}  // namespace arvendel::sequence
