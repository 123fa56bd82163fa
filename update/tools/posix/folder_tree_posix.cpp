// Linux platform code: the folder tree of a package, read with lstat so that
// a symbolic link is seen as one.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>

#include "folder_tree.h"
#include "package_error.h"
#include "positioned_io.h"
#include "unique_fd.h"
#include "zip_entry.h"

namespace arvendel::tools {

namespace {

using sequence::ErrorText;
using sequence::PackageError;
using sequence::ReadFully;
using sequence::UniqueFd;

// Add calls this once links, regular files and folders are ruled out, so the last return covers
// only types that no test here names. The article is part of the text because it lands in the
// middle of a message.
const char* SpecialKind(mode_t mode) {
    if (S_ISFIFO(mode)) {
        return "a named pipe";
    }
    if (S_ISSOCK(mode)) {
        return "a socket";
    }
    if (S_ISCHR(mode) || S_ISBLK(mode)) {
        return "a device";
    }
    return "a special file";
}

// std::tm counts years from 1900 and months from 0: March 2024 arrives as 124 and 2 and leaves as
// 2024 and 3. The time zone of the packing machine decides the result.
sequence::CivilTime LocalTimeOf(std::time_t seconds) {
    std::tm local{};
    localtime_r(&seconds, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
            local.tm_hour,        local.tm_min,     local.tm_sec};
}

// The permission bits and the type as an entry made on Unix keeps them; the
// MS-DOS read-only bit when the owner may not write, as the installation on
// Windows reads it.
std::uint32_t ExternalAttributes(const struct stat& status) {
    // The mode fills the upper 16 bits: a regular file with 0644 has mode 0100644, or 0x81A4, and
    // gives 0x81A40000. The mask drops the set-user, set-group and sticky bits. The cast comes
    // before the shift, so the shift works on an unsigned 32-bit value.
    std::uint32_t attributes = static_cast<std::uint32_t>(status.st_mode & (S_IFMT | 0777)) << 16;
    if (S_ISDIR(status.st_mode)) {
        attributes |= sequence::kAttributeDirectory;
    }
    if ((status.st_mode & S_IWUSR) == 0) {
        attributes |= sequence::kAttributeReadOnly;
    }
    return attributes;
}

// List and Add call each other: List reads the names of one folder, Add checks and records one of
// them and goes back to List when it is a folder. Items go straight into the caller's vector,
// which must outlive the walk. An exception ends the whole walk.
class TreeWalk {
  public:
    explicit TreeWalk(std::vector<TreeItem>& items) : items_(items) {}

    // `folder` is the path for system calls, `components` the names below the root. They are empty
    // for the root, which therefore gets no item of its own.
    void List(const std::string& folder, const std::vector<std::string>& components) {
        DIR* stream = ::opendir(folder.c_str());
        if (stream == nullptr) {
            throw PackageError("cannot read the folder " + folder + ": " + ErrorText());
        }
        std::vector<std::string> names;
        // readdir returns null both at the end and on failure, and only errno tells them apart, so
        // it must be 0 before each call.
        errno = 0;
        while (const dirent* entry = ::readdir(stream)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
            // The string work above may have changed errno, which would look like a failed read at
            // the end of the folder.
            errno = 0;
        }
        // Kept before closedir, which may set errno itself.
        const int readError = errno;
        ::closedir(stream);
        if (readError != 0) {
            throw PackageError("cannot read the folder " + folder + ": " +
                               std::strerror(readError));
        }
        // The stream is closed before the walk goes deeper, so only one folder is open at a time
        // however deep the tree is. The names come in the order readdir gave them, not sorted.
        for (const std::string& name : names) {
            Add(folder + "/" + name, components, name);
        }
    }

  private:
    // `components` is a copy on purpose: from {"a"} and "b" this call makes {"a", "b"}, while the
    // caller's list stays {"a"} for the next sibling.
    void Add(const std::string& path, std::vector<std::string> components,
             const std::string& name) {
        struct stat status;
        if (::lstat(path.c_str(), &status) != 0) {
            throw PackageError("cannot examine " + path + ": " + ErrorText());
        }
        // Tested apart from the other refused types, since SpecialKind would call a link just a
        // special file.
        if (S_ISLNK(status.st_mode)) {
            throw PackageError(path +
                               " is a symbolic link: a package holds only files and folders");
        }
        if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode)) {
            throw PackageError(path + " is " + SpecialKind(status.st_mode) +
                               ": a package holds only files and folders");
        }
        components.push_back(name);
        TreeItem item;
        item.components = components;
        item.path = path;
        item.folder = S_ISDIR(status.st_mode);
        // An inode number is unique only within its file system, so the device belongs to the
        // identity. Two hard links to one file share it.
        item.identity = {static_cast<std::uint64_t>(status.st_dev),
                         static_cast<std::uint64_t>(status.st_ino)};
        item.modified = LocalTimeOf(status.st_mtime);
        item.hostSystem = sequence::kHostUnix;
        item.externalAttributes = ExternalAttributes(status);
        // Recorded before List goes into the folder, which is what puts a folder ahead of its
        // contents. The item is moved from here, so the code below uses `status`, `path` and
        // `components` instead.
        items_.push_back(std::move(item));
        if (S_ISDIR(status.st_mode)) {
            List(path, components);
        }
    }

    std::vector<TreeItem>& items_;
};

// The size is the one found at opening and stays fixed: bytes appended later lie beyond Size(),
// and a file that shrinks makes a read fail instead of giving fewer bytes.
class TreeFile : public sequence::ByteSource {
  public:
    TreeFile(UniqueFd fd, std::uint64_t size, std::string path)
        : fd_(std::move(fd)), size_(size), path_(std::move(path)) {}

    std::uint64_t Size() const override { return size_; }

    void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override {
        ReadFully(fd_.Get(), offset, buffer, size, path_, "it became shorter while packed");
    }

  private:
    UniqueFd fd_;
    std::uint64_t size_;
    std::string path_;
};

}  // namespace

std::vector<TreeItem> ListFolderTree(const std::string& root) {
    struct stat status;
    // stat, unlike the lstat used below the root, follows links: the root itself may be a symbolic
    // link to a folder.
    if (::stat(root.c_str(), &status) != 0) {
        throw PackageError("cannot examine the folder " + root + ": " + ErrorText());
    }
    if (!S_ISDIR(status.st_mode)) {
        throw PackageError(root + " is not a folder");
    }
    std::vector<TreeItem> items;
    std::string folder = root;
    // Turns "/srv/app//" into "/srv/app", so that item paths get a single slash. The size test
    // keeps a root of "/" from becoming empty.
    while (folder.size() > 1 && folder.back() == '/') {
        folder.pop_back();
    }
    TreeWalk(items).List(folder, {});
    return items;
}

std::unique_ptr<sequence::ByteSource> OpenTreeFile(const TreeItem& item) {
    // No link followed and no wait on a pipe put in the file's place since
    // the tree was read.
    UniqueFd fd(
        ::open(item.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.Valid()) {
        throw PackageError("cannot open " + item.path + ": " + ErrorText());
    }
    struct stat status;
    // Asks about the open descriptor, not the path, so the check and the later reads concern the
    // same file even if the path is replaced meanwhile.
    if (::fstat(fd.Get(), &status) != 0) {
        throw PackageError("cannot examine " + item.path + ": " + ErrorText());
    }
    // A folder or a pipe can also be opened with these flags, so the type has to be tested again
    // here.
    if (!S_ISREG(status.st_mode)) {
        throw PackageError(item.path + " is no longer a regular file");
    }
    return std::make_unique<TreeFile>(std::move(fd), static_cast<std::uint64_t>(status.st_size),
                                      item.path);
}

}  // namespace arvendel::tools
