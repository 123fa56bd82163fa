// Linux platform code: folders and files of the program folder.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "package_error.h"
#include "positioned_io.h"
#include "target_files.h"
#include "unique_fd.h"
#include "zip_entry.h"

namespace arvendel::sequence {

namespace {

// Only the permission bits of an entry made on Unix count, never set-user-id,
// set-group-id or sticky; other entries get the usual modes. The MS-DOS
// read-only bit takes the write bits away.
mode_t EntryMode(const EntryMetadata& metadata, bool folder) {
    // These modes stand unless the entry brings a usable Unix mode.
    mode_t mode = folder ? 0755 : 0644;
    if (metadata.hostSystem == kHostUnix) {
        // The upper 16 bits hold the Unix mode. For a file, 0x81ED0000 gives 0100755: the type is
        // S_IFREG and the low nine bits are 0755.
        const std::uint32_t unixMode = metadata.externalAttributes >> 16;
        const std::uint32_t type = unixMode & S_IFMT;
        const std::uint32_t wanted = folder ? S_IFDIR : S_IFREG;
        // The stored type has to agree with the kind of entry, so a symbolic link's mode is not
        // taken over for a file. Missing type bits are accepted if other bits are set; a mode of
        // zero keeps the default.
        if (type == wanted || (type == 0 && unixMode != 0)) {
            mode = static_cast<mode_t>(unixMode & 0777);
        }
    }
    if ((metadata.externalAttributes & kAttributeReadOnly) != 0) {
        // 0755 becomes 0555 and 0644 becomes 0444.
        mode &= static_cast<mode_t>(~0222);
    }
    return mode;
}

// The entry's MS-DOS date and time as local time, the system deciding on
// daylight saving time; false when the stored date is not a date.
bool LastWriteTime(const EntryMetadata& metadata, timespec& result) {
    std::tm local{};
    // The date packs the year since 1980, the month and the day into 7, 4 and 5 bits, while
    // tm_year counts from 1900. 0x5A21 gives 45 + 80 = 125, month 1 and day 1: 1 January 2025.
    local.tm_year = ((metadata.dosDate >> 9) & 0x7F) + 80;
    local.tm_mon = ((metadata.dosDate >> 5) & 0x0F) - 1;
    local.tm_mday = metadata.dosDate & 0x1F;
    local.tm_hour = (metadata.dosTime >> 11) & 0x1F;
    local.tm_min = (metadata.dosTime >> 5) & 0x3F;
    // Seconds are stored in steps of two, so a stored 29 means 58.
    local.tm_sec = (metadata.dosTime & 0x1F) * 2;
    local.tm_isdst = -1;
    // mktime would turn month 0 or day 0 into an earlier date rather than fail, so both are
    // refused beforehand.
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

// Works on the open descriptor, not on a path. Results are ignored: a file system that refuses
// modes or times does not fail the update.
void ApplyMetadata(int fd, const EntryMetadata& metadata, bool folder) {
    (void)::fchmod(fd, EntryMode(metadata, folder));
    timespec times[2];
    times[0].tv_sec = 0;
    // futimens sets both times at once; this value makes the access time the current time. Without
    // a usable entry date neither time is set.
    times[0].tv_nsec = UTIME_NOW;
    if (LastWriteTime(metadata, times[1])) {
        (void)::futimens(fd, times);
    }
}

// Collects the content in a temporary file and puts it at the target path only in Commit. The
// object owns both the descriptor and the temporary file.
class PosixOutputFile : public OutputFile {
  public:
    PosixOutputFile(UniqueFd fd, std::string temporaryPath, std::string targetPath)
        : fd_(std::move(fd)),
          temporaryPath_(std::move(temporaryPath)),
          targetPath_(std::move(targetPath)) {}

    // Leaving without a completed Commit, also through an exception inside it, removes the
    // temporary file; the target stays as it was.
    ~PosixOutputFile() override {
        if (!committed_) {
            fd_.Reset();
            ::unlink(temporaryPath_.c_str());
        }
    }
    PosixOutputFile(const PosixOutputFile&) = delete;
    PosixOutputFile& operator=(const PosixOutputFile&) = delete;

    void Write(const char* data, std::size_t size) override {
        // write may take fewer bytes than asked: if 4096 of 10000 are taken, the next pass offers
        // the remaining 5904.
        while (size > 0) {
            const ssize_t count = ::write(fd_.Get(), data, size);
            if (count < 0 && errno == EINTR) {
                continue;
            }
            // A count of zero sets no errno, so it gets a text of its own instead of a stale
            // error.
            if (count <= 0) {
                throw PackageError("cannot write " + targetPath_ + ": " +
                                   (count < 0 ? ErrorText() : std::string("no room")));
            }
            data += count;
            size -= static_cast<std::size_t>(count);
        }
    }

    void Commit(const EntryMetadata& metadata) override {
        struct stat status;
        // lstat looks at the name itself, so a link at the target is not followed; the rename
        // replaces the link, not the file it points to. A missing target passes.
        if (::lstat(targetPath_.c_str(), &status) == 0) {
            if (S_ISDIR(status.st_mode)) {
                throw PackageError("cannot replace " + targetPath_ + ": it is a folder");
            }
            // A read-only file stays as it is, as it would on Windows.
            if (S_ISREG(status.st_mode) &&
                ::faccessat(AT_FDCWD, targetPath_.c_str(), W_OK, AT_EACCESS) != 0) {
                throw PackageError("cannot replace " + targetPath_ + ": " + ErrorText());
            }
        }
        // Comes after the last write, which would change the modification time again, and before
        // the close, because it needs the descriptor.
        ApplyMetadata(fd_.Get(), metadata, false);
        // Release gives up the descriptor so that it is not closed a second time. close can report
        // a delayed write error, which here still comes before the target is touched.
        if (::close(fd_.Release()) != 0) {
            throw PackageError("cannot write " + targetPath_ + ": " + ErrorText());
        }
        // Within one file system rename swaps the name in a single step, so readers see either the
        // old file or the complete new one.
        if (::rename(temporaryPath_.c_str(), targetPath_.c_str()) != 0) {
            throw PackageError("cannot replace " + targetPath_ + ": " + ErrorText());
        }
        committed_ = true;
    }

  private:
    UniqueFd fd_;
    std::string temporaryPath_;
    std::string targetPath_;
    bool committed_ = false;
};

}  // namespace

// "/opt/app/data" makes "/opt", "/opt/app" and "/opt/app/data" in turn; searching from position 1
// skips the root slash. Results are ignored because existing folders are normal. If a folder could
// not be made, CreateBeside throws for a file in it.
void CreateFolders(const std::string& path) {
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

// A folder that cannot be opened is left as it is, without an error. A mode without write bits
// acts at once, so an ordinary user has to put the folder's content in place before this call.
void ApplyFolderMetadata(const std::string& path, const EntryMetadata& metadata) {
    // Through a descriptor that refuses links, so that a link in the program
    // folder cannot redirect the change.
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.Valid()) {
        ApplyMetadata(fd.Get(), metadata, true);
    }
}

std::unique_ptr<OutputFile> OutputFile::CreateBeside(const std::string& targetPath) {
    // Shared by the whole process and atomic, so that threads do not get the same name.
    static std::atomic<unsigned> counter{0};
    const std::size_t slash = targetPath.rfind('/');
    // For a target directly under the root this is empty, and the slash added below still gives a
    // correct path.
    const std::string folder = slash == std::string::npos ? "." : targetPath.substr(0, slash);
    // A name may be taken by a file left from a process with the same number; each attempt uses a
    // new counter value.
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temporaryPath = folder + "/.arvendel-update-" + std::to_string(::getpid()) +
                                    "-" + std::to_string(counter++) + ".tmp";
        // O_EXCL accepts only a file made by this call. Mode 0600 keeps other users out until
        // Commit sets the final mode.
        UniqueFd fd(::open(temporaryPath.c_str(),
                           O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.Valid()) {
            return std::make_unique<PosixOutputFile>(std::move(fd), std::move(temporaryPath),
                                                     targetPath);
        }
        // Other errors, such as a missing folder, would not go away with another name.
        if (errno != EEXIST) {
            throw PackageError("cannot create a file beside " + targetPath + ": " + ErrorText());
        }
    }
    throw PackageError("cannot create a file beside " + targetPath);
}

}  // namespace arvendel::sequence
