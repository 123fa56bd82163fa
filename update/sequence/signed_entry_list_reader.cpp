/*
 * Finds a package's entry list and checks it against the publisher's key for the delta update.
 * FindList gives the list's index in the archive, which CheckList takes to read the entry's bytes
 * and pass them on for checking.
 */
#include "signed_entry_list_reader.h"

#include <algorithm>
#include <string>
#include <string_view>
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
    // The pointer leads into the local copy, which has the archive's order, so its distance from
    // the start is the archive index.
    return static_cast<std::size_t>(listEntry - directory.data());
}

std::optional<EntryList> SignedEntryListReader::CheckList(ByteSource& package, ZipArchive& archive,
                                                          std::size_t index,
                                                          std::string_view packageKey) {
    const ZipEntry& listEntry = archive.Entry(index);
    const std::string bytes = ReadEntryListEntry(package, listEntry);
    // The data after the local header: a first line of the list's kind but
    // another number is a later form, read by a later Update only.
    constexpr std::size_t kLocalHeaderSize = 30;
    if (bytes.size() >= kLocalHeaderSize) {
        const auto byte = [&bytes](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
        // Name and extra field lengths are little-endian at 26 and 28. Bytes 12 and 0, with no
        // extra field, put the data at 30 + 12 = 42.
        const std::size_t dataAt = kLocalHeaderSize + (byte(26) | (byte(27) << 8)) +
                                   (byte(28) | (byte(29) << 8));
        // Without the limit, substr would throw when the lengths point past the end.
        const std::string_view data = std::string_view(bytes).substr(std::min(dataAt, bytes.size()));
        const std::string_view kind = kEntryListHeader.substr(0, kEntryListHeader.rfind(' ') + 1);
        if (data.starts_with(kind) && !data.starts_with(std::string(kEntryListHeader) + "\n")) {
            return std::nullopt;
        }
    }
    return CheckEntryListEntry(listEntry, bytes, packageKey);
}

}  // namespace arvendel::sequence
