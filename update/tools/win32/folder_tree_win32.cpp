// Windows platform code: the folder tree of a package, with wide names, so
// that every name the file system holds can be read.
#include <windows.h>

#include "folder_tree.h"
#include "open_error_text.h"
#include "package_error.h"
#include "positioned_io.h"
#include "wide_text.h"
#include "win32_error.h"
#include "zip_entry.h"

namespace arvendel::tools {

using sequence::OpenErrorText;

namespace {

using sequence::PackageError;
using sequence::ReadFully;
using sequence::SystemErrorText;
using sequence::UniqueHandle;

// The attributes the installation sets again; the rest (compressed,
// indexed, ...) belong to this file system only.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                  FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                  FILE_ATTRIBUTE_DIRECTORY;

// Lists a folder and all it holds as tree items, and later opens single files of that list for
// packing. ListFolderTree checks the root and starts TreeWalk, whose List and Add call each other,
// one level per folder, and append to one shared vector. OpenTreeFile takes an item from that list
// and checks the file again, since it may have changed in between. Names are wide towards Windows
// and UTF-8 in the items and messages. Failures are thrown as PackageError, except that a time
// which cannot be converted becomes an empty one.
sequence::CivilTime LocalTimeOf(const FILETIME& universal) {
    SYSTEMTIME utc{};
    SYSTEMTIME local{};
    // The conversion goes by way of UTC system time, so that the daylight saving rule for the
    // file's own date applies and not the one in force today.
    if (!FileTimeToSystemTime(&universal, &utc) ||
        !SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
        return {};
    }
    return {local.wYear, local.wMonth, local.wDay, local.wHour, local.wMinute, local.wSecond};
}

// The installation writes names in the ANSI code page; a name with a
// character that has no form there could not be written at all.
void RequireAnsiForm(const std::wstring& name, const std::string& path) {
    BOOL lossy = FALSE;
    const int length = static_cast<int>(name.size());
    // With no output buffer the call only measures, and lossy reports whether a character had to
    // be replaced. WC_NO_BEST_FIT_CHARS keeps Windows from quietly choosing a similar letter,
    // which would change the name without setting lossy.
    if (WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, name.data(), length, nullptr, 0, nullptr,
                            &lossy) <= 0 ||
        lossy) {
        throw PackageError("cannot pack \"" + path +
                           "\": its name has characters outside this system's ANSI code page, "
                           "in which Update writes names");
    }
}

class TreeWalk {
  public:
    explicit TreeWalk(std::vector<TreeItem>& items) : items_(items) {}

    // Expects the folder without a closing separator and the components that lead to it, which are
    // empty for the root. The folder itself is not added here.
    void List(const std::wstring& folder, const std::vector<std::string>& components) {
        WIN32_FIND_DATAW found;
        HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            throw PackageError("cannot read the folder " + Utf8Text(folder) + ": " +
                               OpenErrorText(GetLastError()));
        }
        // The entries are collected and the search closed before any of them is added. Otherwise
        // each level of a deep tree would keep a search handle open, and an exception from Add
        // would leave it open for good.
        std::vector<WIN32_FIND_DATAW> entries;
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") {
                entries.push_back(found);
            }
        } while (FindNextFileW(search, &found));
        // Taken before FindClose, which may set another error. FindNextFileW returns false both at
        // the end and on a failure, and only this code tells them apart; a failure must not pass
        // for a short but complete folder.
        const DWORD error = GetLastError();
        FindClose(search);
        if (error != ERROR_NO_MORE_FILES) {
            throw PackageError("cannot read the folder " + Utf8Text(folder) + ": " +
                               SystemErrorText(error));
        }
        for (const WIN32_FIND_DATAW& entry : entries) {
            Add(folder, components, entry);
        }
    }

  private:
    // The components come by value, so each item extends its own copy and siblings do not see each
    // other's names.
    void Add(const std::wstring& folder, std::vector<std::string> components,
             const WIN32_FIND_DATAW& found) {
        const std::wstring widePath = folder + L"\\" + found.cFileName;
        const std::string path = Utf8Text(widePath);
        // Tested before the folder bit, because a junction or a link to a folder carries both.
        // Descending into it would lead out of the tree, or round in a circle.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
            throw PackageError(path +
                               " is a symbolic link or junction: a package holds only files and "
                               "folders");
        }
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) {
            throw PackageError(path + " is a device: a package holds only files and folders");
        }
        RequireAnsiForm(found.cFileName, path);
        const bool folderItem = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        components.push_back(Utf8Text(found.cFileName));
        TreeItem item;
        item.components = components;
        item.path = path;
        item.folder = folderItem;
        item.identity = IdentityOf(widePath, path);
        item.modified = LocalTimeOf(found.ftLastWriteTime);
        item.hostSystem = sequence::kHostMsDos;
        item.externalAttributes = found.dwFileAttributes & kKeptAttributes;
        // Added before the descent, so a folder precedes its contents in the list. The item has
        // its own copy of the components, and the local one is still whole for the call to List.
        items_.push_back(std::move(item));
        if (folderItem) {
            List(widePath, components);
        }
    }

    // Opened without any access to its data, and without following a link
    // put in its place since the folder was read.
    static FileIdentity IdentityOf(const std::wstring& widePath, const std::string& path) {
        // FILE_FLAG_BACKUP_SEMANTICS is needed because CreateFileW opens folders only with it.
        // Access 0 suffices for reading the file information.
        UniqueHandle handle(CreateFileW(
            widePath.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        BY_HANDLE_FILE_INFORMATION information;
        if (!handle.Valid() || !GetFileInformationByHandle(handle.Get(), &information)) {
            throw PackageError("cannot examine " + path + ": " + OpenErrorText(GetLastError()));
        }
        // The volume's serial number and the file index together identify a file whatever its
        // path. The high half is widened before the shift, as shifting a 32-bit value by 32 is
        // undefined: high 1 and low 2 give 0x100000002.
        return {information.dwVolumeSerialNumber,
                static_cast<std::uint64_t>(information.nFileIndexHigh) << 32 |
                    information.nFileIndexLow};
    }

    std::vector<TreeItem>& items_;
};

// An open file as a source of bytes at given offsets. The size is the one found at opening and
// does not follow the file. The path is kept for error messages.
class TreeFile : public sequence::ByteSource {
  public:
    TreeFile(HANDLE handle, std::uint64_t size, std::string path)
        : handle_(handle), size_(size), path_(std::move(path)) {}

    std::uint64_t Size() const override { return size_; }

    void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override {
        ReadFully(handle_.Get(), offset, buffer, size, path_, "it became shorter while packed");
    }

  private:
    UniqueHandle handle_;
    std::uint64_t size_;
    std::string path_;
};

}  // namespace

std::vector<TreeItem> ListFolderTree(const std::string& root) {
    std::wstring folder = WideText(root);
    // Asked while the root still has its separators: "C:\" is the top of the drive, but "C:" alone
    // means the current folder on it.
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        throw PackageError("cannot examine the folder " + root + ": " +
                           OpenErrorText(GetLastError()));
    }
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
        throw PackageError(root + " is not a folder");
    }
    // Without its trailing separators, "C:\" becomes "C:", which the walk
    // joins to its names with a separator again.
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) {
        folder.pop_back();
    }
    std::vector<TreeItem> items;
    // The items' components start below the root, so the root's own name does not enter the
    // package. A root made of separators only is empty by now, and List then searches "\*", the
    // top of the current drive.
    TreeWalk(items).List(folder, {});
    return items;
}

std::unique_ptr<sequence::ByteSource> OpenTreeFile(const TreeItem& item) {
    // Shared for reading only: nobody changes the file while it is packed.
    UniqueHandle handle(CreateFileW(WideText(item.path).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                    nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!handle.Valid()) {
        throw PackageError("cannot open " + item.path + ": " + OpenErrorText(GetLastError()));
    }
    BY_HANDLE_FILE_INFORMATION information;
    // Something else may stand at this path since the listing. GetFileType rules out pipes and
    // character devices. A link is opened as itself, not as its target, so its reparse attribute
    // shows here.
    if (GetFileType(handle.Get()) != FILE_TYPE_DISK ||
        !GetFileInformationByHandle(handle.Get(), &information) ||
        (information.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) != 0) {
        throw PackageError(item.path + " is no longer a regular file");
    }
    // The two 32-bit halves form the size, with the high one widened first; a file of 5 GiB has
    // high 1 and low 0x40000000.
    const std::uint64_t size =
        static_cast<std::uint64_t>(information.nFileSizeHigh) << 32 | information.nFileSizeLow;
    // Release gives up the handle here, and the TreeFile owns it from now on.
    return std::make_unique<TreeFile>(handle.Release(), size, item.path);
}

}  // namespace arvendel::tools
