// Fuzz target: staging any archive in a fresh program folder, entry by entry
// as the installation does, and committing it, stopping at the first
// PackageError. The
// signature is not checked here, so the extraction rules themselves are
// proven: a package signed by mistake or with a stolen key must still not
// reach outside the program folder.
//
// The folder lies three levels down in a sandbox of its own. Every call that
// can create, change or remove something (mkdir, open, rename, unlink) is
// routed through the checks below by the linker (--wrap), so a step outside
// the folder is caught before it happens. After each input the sandbox is
// walked: only the folder's own ancestors outside it; inside it only folders
// and regular files, no links, no set-user-id, set-group-id or sticky bits,
// and no file that the extraction created and then neither moved into place
// nor removed (a half-written file left behind).
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "folder_commit.h"
#include "fuzz_check.h"
#include "package_error.h"
#include "package_staging.h"
#include "zip_end_record.h"
#include "zip_reader.h"

namespace {

std::string sandboxFolder;  // made once per process
std::string programFolder;  // sandboxFolder + "/outer/inner/program", no trailing slash
bool extracting = false;    // the checks apply only while an archive is extracted
// Files that open() created during the extraction and that no rename has put
// in place and no unlink has removed yet: left over at the end, they are
// half-written files.
std::set<std::string> pendingFiles;

bool Inside(std::string_view path) {
    if (path.find("/../") != std::string_view::npos || path.ends_with("/..")) {
        return false;
    }
    return path == programFolder ||
           (path.starts_with(programFolder) && path[programFolder.size()] == '/');
}

// The folder's ancestors, which creating the folder's own parents passes by;
// they exist, so mkdir creates nothing there.
bool AncestorOfProgramFolder(std::string_view path) {
    return programFolder.size() > path.size() &&
           std::string_view(programFolder).starts_with(path) && programFolder[path.size()] == '/';
}

void Outside(const char* call, const char* path) {
    std::fprintf(stderr, "extraction reached outside the program folder: %s(\"%s\")\n", call, path);
    std::abort();
}

}  // namespace

extern "C" {
int __real_mkdir(const char* path, mode_t mode);
int __real_open(const char* path, int flags, ...);
int __real_rename(const char* from, const char* to);
int __real_unlink(const char* path);

int __wrap_mkdir(const char* path, mode_t mode) {
    if (extracting && !Inside(path) && !AncestorOfProgramFolder(path)) {
        Outside("mkdir", path);
    }
    return __real_mkdir(path, mode);
}

int __wrap_open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0) {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, unsigned));
        va_end(arguments);
    }
    // Even a read-only open may be for changing times and modes.
    if (extracting && !Inside(path)) {
        Outside("open", path);
    }
    struct stat status;
    const bool existed = ::lstat(path, &status) == 0;
    const int fd = __real_open(path, flags, mode);
    if (extracting && fd >= 0 && !existed) {
        pendingFiles.insert(path);
    }
    return fd;
}

int __wrap_rename(const char* from, const char* to) {
    if (extracting && (!Inside(from) || !Inside(to))) {
        Outside("rename", Inside(from) ? to : from);
    }
    const int result = __real_rename(from, to);
    if (extracting && result == 0) {
        // A folder moved whole (the staging area becoming the backup) takes
        // its files along: they are in place.
        const std::string folder = std::string(from) + "/";
        std::erase_if(pendingFiles, [&](const std::string& file) {
            return file == from || file.starts_with(folder);
        });
    }
    return result;
}

int __wrap_unlink(const char* path) {
    if (extracting && !Inside(path)) {
        Outside("unlink", path);
    }
    const int result = __real_unlink(path);
    if (extracting && result == 0) {
        pendingFiles.erase(path);
    }
    return result;
}
}

namespace {

// Removes everything below `path` (not `path` itself), whatever modes the
// archive gave it.
void EmptyFolder(const std::string& path) {
    ::chmod(path.c_str(), 0700);
    DIR* folder = ::opendir(path.c_str());
    FUZZ_CHECK(folder != nullptr);
    std::vector<std::string> names;
    while (dirent* item = ::readdir(folder)) {
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) {
            names.emplace_back(item->d_name);
        }
    }
    ::closedir(folder);
    for (const std::string& name : names) {
        const std::string child = path + "/" + name;
        struct stat status;
        FUZZ_CHECK(::lstat(child.c_str(), &status) == 0);
        if (S_ISDIR(status.st_mode)) {
            EmptyFolder(child);
            FUZZ_CHECK(::rmdir(child.c_str()) == 0);
        } else {
            FUZZ_CHECK(__real_unlink(child.c_str()) == 0);
        }
    }
}

std::vector<std::string> Children(const std::string& path) {
    std::vector<std::string> names;
    DIR* folder = ::opendir(path.c_str());
    FUZZ_CHECK(folder != nullptr);
    while (dirent* item = ::readdir(folder)) {
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) {
            names.emplace_back(item->d_name);
        }
    }
    ::closedir(folder);
    return names;
}

// Checks what the extraction left inside the program folder.
void CheckTree(const std::string& path) {
    ::chmod(path.c_str(), 0700);  // an archive may have made it unreadable
    for (const std::string& name : Children(path)) {
        const std::string child = path + "/" + name;
        struct stat status;
        FUZZ_CHECK(::lstat(child.c_str(), &status) == 0);
        FUZZ_CHECK(S_ISDIR(status.st_mode) || S_ISREG(status.st_mode));
        FUZZ_CHECK((status.st_mode & (S_ISUID | S_ISGID | S_ISVTX)) == 0);
        if (S_ISDIR(status.st_mode)) {
            CheckTree(child);
        } else {
            FUZZ_CHECK(status.st_nlink == 1);
        }
    }
}

void CheckSandbox() {
    // Nothing beside the folder's own chain of ancestors.
    std::string level = sandboxFolder;
    for (const char* name : {"outer", "inner", "program"}) {
        const std::vector<std::string> children = Children(level);
        FUZZ_CHECK(children.size() == 1 && children[0] == name);
        level += std::string("/") + name;
    }
    CheckTree(programFolder);
    // Every file written beside its target was moved into place or removed.
    FUZZ_CHECK(pendingFiles.empty());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const char* base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/arvendel-fuzz-XXXXXX";
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    sandboxFolder = pattern;
    programFolder = sandboxFolder + "/outer/inner/program";
    for (const std::string& folder :
         {sandboxFolder + "/outer", sandboxFolder + "/outer/inner", programFolder}) {
        FUZZ_CHECK(__real_mkdir(folder.c_str(), 0700) == 0);
    }
    // The sandbox goes when the fuzzer ends normally.
    std::atexit([] {
        EmptyFolder(sandboxFolder);
        ::rmdir(sandboxFolder.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace arvendel::sequence;
    MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<char> buffer;
    pendingFiles.clear();
    extracting = true;
    try {
        const EndRecord endRecord = FindEndRecord(source);
        ZipArchive archive(source, endRecord);
        const std::string folder = programFolder + "/";
        CreateStagingArea(folder);
        try {
            PackageStaging staging(folder);
            for (std::size_t index = 0; index < archive.EntryCount(); ++index) {
                staging.StageEntry(archive, index, buffer);
                FUZZ_CHECK(buffer.size() <= kOutputBlockSize);
            }
            CommitStaged(folder, staging.Plan());
        } catch (const PackageError&) {
            RemoveStagingArea(folder);
        }
    } catch (const PackageError&) {
    }
    extracting = false;
    CheckSandbox();
    EmptyFolder(programFolder);
    return 0;
}
