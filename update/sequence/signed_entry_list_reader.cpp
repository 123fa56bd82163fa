#include "signed_entry_list_reader.h"

#include <vector>

#include "entry_list.h"

namespace arvendel::sequence {

std::optional<std::size_t> SignedEntryListReader::FindList(const ZipArchive& archive) {
    std::vector<ZipEntry> directory;
    directory.reserve(archive.EntryCount());
    for (std::size_t index = 0; index < archive.EntryCount(); ++index) {
        directory.push_back(archive.Entry(index));
    }
    const ZipEntry* listEntry = FindEntryListEntry(directory);
    if (listEntry == nullptr) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(listEntry - directory.data());
}

EntryList SignedEntryListReader::CheckList(ByteSource& package, ZipArchive& archive,
                                           std::size_t index, std::string_view packageKey) {
    const ZipEntry& listEntry = archive.Entry(index);
    return CheckEntryListEntry(listEntry, ReadEntryListEntry(package, listEntry), packageKey);
}

}  // namespace arvendel::sequence
