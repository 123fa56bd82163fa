// Linux platform code: files and folders of the program folder and of the
// signing tool, over one owned descriptor type.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

#include "file_layer.h"
#include "package_error.h"
#include "positioned_io.h"
#include "unique_fd.h"
#include "zip_entry.h"

namespace arvendel::sequence {

namespace {

// Sorts errno values into the kinds a PackageError carries. Several errors share a kind, so the
// exact cause survives only in the message text that Fail builds.
FailureKind KindOf(int error) {
    switch (error) {
        case EBUSY:
        case ETXTBSY: return FailureKind::FileInUse;
        case EACCES:
        case EPERM:
        case EROFS: return FailureKind::AccessDenied;
        case ENOSPC:
        case EDQUOT: return FailureKind::DiskFull;
        case EEXIST:
        case EISDIR:
        case ENOTDIR:
        case ENOTEMPTY: return FailureKind::WrongKind;
        default: return FailureKind::Other;
    }
}

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
    // errno is copied first because building the message may change it. Call this directly after
    // the failed call, or set errno beforehand as WriteAt and MovePath do.
    const int error = errno;
    throw PackageError(KindOf(error), what + " " + path + ": " + std::strerror(error), path);
}

// Only the permission bits of an entry made on Unix count, never set-user-id,
// set-group-id or sticky; other entries get the usual modes. The MS-DOS
// read-only bit takes the write bits away.
mode_t EntryMode(const EntryMetadata& metadata, bool folder) {
    mode_t mode = folder ? 0755 : 0644;
    if (metadata.hostSystem == kHostUnix) {
        // The upper 16 bits hold the Unix mode: 0x81ED0000 gives 0x81ED, a regular file with 0755.
        const std::uint32_t unixMode = metadata.externalAttributes >> 16;
        const std::uint32_t type = unixMode & S_IFMT;
        const std::uint32_t wanted = folder ? S_IFDIR : S_IFREG;
        // A mode without type bits is accepted unless it is wholly zero, which means none was
        // stored. A type that contradicts the wanted one, such as a link, keeps the default mode.
        if (type == wanted || (type == 0 && unixMode != 0)) {
            mode = static_cast<mode_t>(unixMode & 0777);
        }
    }
    // Applies to entries of any host system, after the Unix bits, so 0755 becomes 0555.
    if ((metadata.externalAttributes & kAttributeReadOnly) != 0) {
        mode &= static_cast<mode_t>(~0222);
    }
    return mode;
}

// The entry's MS-DOS date and time as local time, the system deciding on
// daylight saving time; false when the stored date is not a date.
bool LastWriteTime(const EntryMetadata& metadata, timespec& result) {
    std::tm local{};
    // Years count from 1980 in the entry and from 1900 in tm, hence 80. Date 0x5A21 splits into
    // 45, 1 and 1, which is 1 January 2025.
    local.tm_year = ((metadata.dosDate >> 9) & 0x7F) + 80;
    local.tm_mon = ((metadata.dosDate >> 5) & 0x0F) - 1;
    local.tm_mday = metadata.dosDate & 0x1F;
    local.tm_hour = (metadata.dosTime >> 11) & 0x1F;
    local.tm_min = (metadata.dosTime >> 5) & 0x3F;
    // Seconds are stored in steps of two: time 0x6BC5 splits into 13, 30 and 5, which is 13:30:10.
    local.tm_sec = (metadata.dosTime & 0x1F) * 2;
    local.tm_isdst = -1;
    if (local.tm_mon < 0 || local.tm_mon > 11 || local.tm_mday == 0) {
        return false;
    }
    const std::time_t seconds = std::mktime(&local);
    if (seconds == static_cast<std::time_t>(-1)) {
        return false;
    }
    result.tv_sec = seconds;
    result.tv_nsec = 0;
    return true;
}

// Metadata is best effort: a failed mode or time change does not stop the staging. The access time
// becomes now and the modification time the entry's; without a usable date neither is touched.
void ApplyMetadata(int fd, const EntryMetadata& metadata, bool folder) {
    (void)::fchmod(fd, EntryMode(metadata, folder));
    timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_NOW;
    if (LastWriteTime(metadata, times[1])) {
        (void)::futimens(fd, times);
    }
}

// A new file that lasts only if MoveOver or Keep succeeds; otherwise the destructor deletes it, so
// an exception during staging leaves no half-written file. It owns the descriptor, and end_ tracks
// where the next Write appends.
class PosixNewFile : public NewFile {
  public:
    PosixNewFile(UniqueFd fd, std::string path) : fd_(std::move(fd)), path_(std::move(path)) {}

    ~PosixNewFile() override {
        if (!done_) {
            fd_.Reset();
            ::unlink(path_.c_str());
        }
    }
    PosixNewFile(const PosixNewFile&) = delete;
    PosixNewFile& operator=(const PosixNewFile&) = delete;

    const std::string& Path() const override { return path_; }

    void Write(const char* data, std::size_t size) override {
        // The position comes from end_ and not from the descriptor's own offset, so ReadAt and
        // WriteAt in between do not disturb appending.
        WriteAt(end_, data, size);
    }

    std::uint64_t Size() const override {
        struct stat status;
        if (::fstat(fd_.Get(), &status) != 0) {
            Fail("cannot examine", path_);
        }
        return static_cast<std::uint64_t>(status.st_size);
    }

    void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override {
        ReadFully(fd_.Get(), offset, buffer, size, path_, "it ended early");
    }

    // Loops because pwrite may take fewer bytes than asked. Overwriting earlier bytes is allowed.
    void WriteAt(std::uint64_t offset, const void* data, std::size_t size) override {
        const auto* in = static_cast<const char*>(data);
        while (size > 0) {
            const ssize_t count = ::pwrite(fd_.Get(), in, size, static_cast<off_t>(offset));
            if (count < 0 && errno == EINTR) {
                continue;
            }
            if (count <= 0) {
                if (count == 0) {
                    // A write of zero bytes sets no errno; this value makes Fail report a full
                    // disk.
                    errno = ENOSPC;
                }
                Fail("cannot write", path_);
            }
            in += count;
            offset += static_cast<std::uint64_t>(count);
            size -= static_cast<std::size_t>(count);
        }
        // By now offset is the end of the written range. With end_ at 100, ten bytes written at 20
        // end at 30 and leave end_ alone.
        if (offset > end_) {
            end_ = offset;
        }
    }

    void Truncate(std::uint64_t size) override {
        if (::ftruncate(fd_.Get(), static_cast<off_t>(size)) != 0) {
            Fail("cannot shorten", path_);
        }
        // Later appends must start at the new end, or they would leave a gap of zeros.
        end_ = size;
    }

    FileIdentity Identity() const override {
        struct stat status;
        if (::fstat(fd_.Get(), &status) != 0) {
            Fail("cannot examine", path_);
        }
        // Device and inode together name a file, whatever path leads to it.
        return {static_cast<std::uint64_t>(status.st_dev),
                static_cast<std::uint64_t>(status.st_ino)};
    }

    void Flush() override {
        if (::fsync(fd_.Get()) != 0) {
            Fail("cannot write", path_);
        }
    }

    void SetMetadata(const EntryMetadata& metadata) override {
        ApplyMetadata(fd_.Get(), metadata, false);
    }

    void MoveOver(const std::string& targetPath) override {
        // The data must reach the disk before the rename; otherwise a crash could leave the
        // target's name on incomplete contents.
        Flush();
        Close();
        // rename replaces an existing target in one step. If it fails, done_ stays false and the
        // destructor removes the new file while the target stays as it was.
        if (::rename(path_.c_str(), targetPath.c_str()) != 0) {
            Fail("cannot replace", targetPath);
        }
        done_ = true;
    }

    void Keep() override {
        // Starts the write-back now, without waiting for it: the one flush
        // of the staging area (FlushVolume) then finds most of it done.
        (void)::sync_file_range(fd_.Get(), 0, 0, SYNC_FILE_RANGE_WRITE);
        Close();
        done_ = true;
    }

  private:
    // close can report a write error that was delayed until then, so its result counts. Release
    // comes first, as Linux gives up the descriptor even when close fails and a second close could
    // hit an unrelated one.
    void Close() {
        if (::close(fd_.Release()) != 0) {
            Fail("cannot write", path_);
        }
    }

    UniqueFd fd_;
    std::string path_;
    std::uint64_t end_ = 0;
    bool done_ = false;
};

// Returns null on failure and leaves the reason in errno for the caller. O_EXCL makes an existing
// name fail, even a dangling link, so no present file is opened or emptied.
std::unique_ptr<NewFile> OpenNew(const std::string& path) {
    // 0666 under the umask: what any new file of the user's gets. Files that
    // need another mode get it through SetMetadata.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd.Valid()) {
        return nullptr;
    }
    return std::make_unique<PosixNewFile>(std::move(fd), path);
}

}  // namespace

// Looks at the path itself and not at what a link points to, so a link is Other. Any failure of
// lstat counts as Missing.
PathKind ExaminePath(const std::string& path) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0) {
        return PathKind::Missing;
    }
    if (S_ISREG(status.st_mode)) {
        return PathKind::File;
    }
    return S_ISDIR(status.st_mode) ? PathKind::Folder : PathKind::Other;
}

void CreateFolders(const std::string& path) {
    // Starting at 1 skips the leading slash: "/a/b" creates "/a" and then "/a/b". Failures are
    // ignored, as the upper folders usually exist already; a caller that needs certainty has to
    // check the result.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string prefix = path.substr(0, end);
        if (!prefix.empty()) {
            (void)::mkdir(prefix.c_str(), 0755);
        }
        if (end == std::string::npos) {
            break;
        }
    }
}

// An existing real folder is a success. A file or link of that name is not, since ExaminePath does
// not follow links.
void CreateFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0755) != 0 &&
        !(errno == EEXIST && ExaminePath(path) == PathKind::Folder)) {
        Fail("cannot create the folder", path);
    }
}

void ApplyFolderMetadata(const std::string& path, const EntryMetadata& metadata) {
    // Through a descriptor that refuses links, so that a link in the program
    // folder cannot redirect the change.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Valid()) {
        ApplyMetadata(fd.Get(), metadata, true);
    }
}

// A folder that cannot be opened counts as not empty. The entries "." and ".." are skipped because
// readdir reports them for an empty folder too.
bool IsEmptyFolder(const std::string& path) {
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr) {
        return false;
    }
    bool empty = true;
    while (const dirent* item = ::readdir(folder)) {
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) {
            empty = false;
            break;
        }
    }
    ::closedir(folder);
    return empty;
}

void MovePath(const std::string& from, const std::string& to) {
    // rename() would replace `to`; the check before is enough, since nothing
    // but the installation writes the program folder's reserved places and
    // targets are checked while they are staged.
    if (ExaminePath(to) != PathKind::Missing) {
        // No system call has failed here, so errno is set by hand; Fail turns EEXIST into
        // WrongKind.
        errno = EEXIST;
        Fail("cannot move", from);
    }
    if (::rename(from.c_str(), to.c_str()) != 0) {
        Fail("cannot move", from);
    }
}

// Throws if the path holds something that must not be replaced. A missing path passes, as there is
// nothing to move aside, and a link passes without its target being looked at.
void RequireMovable(const std::string& path) {
    struct stat status;
    if (::lstat(path.c_str(), &status) != 0) {
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        throw PackageError(FailureKind::WrongKind, "cannot replace " + path + ": it is a folder",
                           path);
    }
    // A read-only file stays as it is, as it would on Windows.
    if (S_ISREG(status.st_mode) && ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) {
        Fail("cannot replace", path);
    }
}

std::optional<std::string> ReadSmallFile(const std::string& path, std::size_t limit) {
    // O_NONBLOCK keeps the open from hanging on a named pipe, which the regular-file test then
    // rejects.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat status;
    if (!fd.Valid() || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<std::uint64_t>(status.st_size) > limit) {
        return std::nullopt;
    }
    // One byte more than the size: a file that grew shows as too long.
    std::string text(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t size = 0;
    while (size < text.size()) {
        const ssize_t count = ::read(fd.Get(), text.data() + size, text.size() - size);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return std::nullopt;
        }
        if (count == 0) {
            break;
        }
        size += static_cast<std::size_t>(count);
    }
    if (size > limit) {
        return std::nullopt;
    }
    text.resize(size);
    return text;
}

// Streams the file to `consume` in blocks of at most 256 KiB. A read error can come after some
// blocks were handed over, so on false the caller must drop what it gathered. An empty file gives
// true without a call.
bool ReadFileBlocks(const std::string& path,
                    const std::function<void(const char* data, std::size_t size)>& consume) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    struct stat status;
    if (!fd.Valid() || ::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        return false;
    }
    std::vector<char> block(256 * 1024);
    for (;;) {
        const ssize_t count = ::read(fd.Get(), block.data(), block.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return false;
        }
        if (count == 0) {
            return true;
        }
        consume(block.data(), static_cast<std::size_t>(count));
    }
}

void RemoveFile(const std::string& path) {
    ::unlink(path.c_str());
}

void RemoveTree(const std::string& path) {
    // A link to a folder is unlinked like a file, so nothing outside the tree is deleted.
    if (ExaminePath(path) != PathKind::Folder) {
        ::unlink(path.c_str());
        return;
    }
    // Contents go first because rmdir refuses a folder that is not empty. Failures are passed
    // over, so parts of the tree may remain.
    if (DIR* folder = ::opendir(path.c_str())) {
        while (const dirent* item = ::readdir(folder)) {
            if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) {
                RemoveTree(path + "/" + item->d_name);
            }
        }
        ::closedir(folder);
    }
    ::rmdir(path.c_str());
}

// Makes renames and new names in the folder durable, which flushing the files alone does not
// promise. Failure is ignored here, unlike in FlushFile and FlushVolume.
void FlushFolder(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Valid()) {
        (void)::fsync(fd.Get());
    }
}

bool FlushVolume(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // syncfs writes out the whole file system that holds the path, which replaces one fsync per
    // staged file. The result is true or an exception.
    if (!fd.Valid() || ::syncfs(fd.Get()) != 0) {
        Fail("cannot flush", path);
    }
    return true;
}

void FlushFile(const std::string& path) {
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid() || ::fsync(fd.Get()) != 0) {
        Fail("cannot flush", path);
    }
}

// The file is made in the target's own folder so that MoveOver's rename stays within one file
// system. Process id and counter keep names apart between processes and threads; a leftover with
// the same name only costs another attempt.
std::unique_ptr<NewFile> NewFile::CreateBeside(const std::string& targetPath) {
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = targetPath.rfind('/');
    // For "/x" the folder is empty and the new path still starts at the root; a bare name uses the
    // current folder.
    const std::string folder = slash == std::string::npos ? "." : targetPath.substr(0, slash);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string path = folder + "/.arvendel-update-" + std::to_string(::getpid()) + "-" +
                                 std::to_string(counter++) + ".tmp";
        if (std::unique_ptr<NewFile> file = OpenNew(path)) {
            return file;
        }
        // Only a taken name is worth another try; other errors would repeat.
        if (errno != EEXIST) {
            Fail("cannot create a file beside", targetPath);
        }
    }
    throw PackageError("cannot create a file beside " + targetPath);
}

// Unlike CreateBeside, this takes the exact name, so an existing file there is an error.
std::unique_ptr<NewFile> NewFile::CreateAt(const std::string& path) {
    std::unique_ptr<NewFile> file = OpenNew(path);
    if (!file) {
        Fail("cannot create", path);
    }
    return file;
}

}  // namespace arvendel::sequence
