// The entry list of a package as the publisher's tool writes and signs it
// (entry_list.h), for the delta update.
#pragma once

#include "delta_update.h"

namespace arvendel::sequence {

class SignedEntryListReader : public EntryListReader {
  public:
    std::optional<std::size_t> FindList(const ZipArchive& archive) override;
    std::optional<EntryList> CheckList(ByteSource& package, ZipArchive& archive,
                                       std::size_t index, std::string_view packageKey) override;
};

}  // namespace arvendel::sequence
