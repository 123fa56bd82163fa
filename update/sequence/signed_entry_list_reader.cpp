#include "signed_entry_list_reader.h"

#include "package_error.h"

namespace arvendel::sequence {

// Placeholder until the list's reader is in: no package has a list yet.
std::optional<std::size_t> SignedEntryListReader::FindList(const ZipArchive&) {
    return std::nullopt;
}

EntryList SignedEntryListReader::CheckList(ByteSource&, ZipArchive&, std::size_t,
                                           std::string_view) {
    throw PackageError("no entry list reader");
}

}  // namespace arvendel::sequence
