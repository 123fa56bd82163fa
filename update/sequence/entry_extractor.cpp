/*
 * Writes one archive entry to disk: its stored name is converted, split into components and joined
 * to the program folder, and the entry then becomes either a folder or a file. File data streams
 * block by block through the caller's buffer into a file beside the target, and only Commit at the
 * end puts it in place.
 */
#include "entry_extractor.h"

#include "entry_name_encoding.h"
#include "entry_path.h"
#include "package_error.h"
#include "target_files.h"

namespace arvendel::sequence {

namespace {

constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixDirectory = 0040000;

bool IsFolderEntry(const ZipEntry& entry, const EntryPath& path) {
    if ((entry.externalAttributes & kAttributeDirectory) != 0 || path.namesFolder) {
        return true;
    }
    // The Unix mode sits in the upper 16 bits: 0x41ED0000 gives 040755, whose type bits are
    // 040000, a folder.
    return entry.hostSystem == kHostUnix &&
           ((entry.externalAttributes >> 16) & kUnixTypeMask) == kUnixDirectory;
}

std::string ParentOf(const std::string& path) {
    const std::size_t separator = path.rfind(kPathSeparator);
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

}  // namespace

void ExtractEntry(ZipArchive& archive, std::size_t index, const std::string& programFolder,
                  std::vector<char>& buffer) {
    const ZipEntry& entry = archive.Entry(index);
    const std::string name = NativeEntryName(entry.name, (entry.flags & kFlagUtf8Name) != 0);
    const EntryPath path = RelativeEntryPath(name);
    const std::string target = TargetPath(programFolder, path, kPathSeparator);
    const EntryMetadata metadata{entry.dosDate, entry.dosTime, entry.externalAttributes,
                                 entry.hostSystem};

    if (IsFolderEntry(entry, path)) {
        CreateFolders(target);
        // An entry such as "./" names the program folder itself, whose times and attributes stay
        // untouched.
        if (!path.components.empty()) {
            ApplyFolderMetadata(target, metadata);
        }
        return;
    }
    if (path.components.empty()) {
        throw PackageError("damaged archive: the entry \"" + name + "\" names no file");
    }

    // Opened before any folder is made, so an entry whose data cannot be opened leaves no new
    // folders.
    const std::unique_ptr<EntryDataReader> data = archive.OpenEntryData(index);
    CreateFolders(ParentOf(target));
    const std::unique_ptr<OutputFile> output = OutputFile::CreateBeside(target);
    buffer.resize(kOutputBlockSize);
    for (;;) {
        const std::size_t count = data->ReadBlock(buffer.data(), buffer.size());
        output->Write(buffer.data(), count);
        // A short block marks the end. An entry of exactly 131070 bytes takes two full blocks and
        // a third of 0 bytes.
        if (count < buffer.size()) {
            break;
        }
    }
    output->Commit(metadata);
}

}  // namespace arvendel::sequence
