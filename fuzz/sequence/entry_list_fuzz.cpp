// Fuzz target: the entry list's text form. The parser must take exactly the
// one text of each list: whatever it accepts comes back byte for byte from
// the formatting of what it read, with the signature's digits and the line
// end after them; whatever it refuses is a PackageError of a damaged package,
// never a crash or a read outside the input. The input is also checked as
// the bytes of a list entry from its local header on, against a directory
// entry that the input's own first bytes describe.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "entry_list.h"
#include "fuzz_check.h"
#include "hex_text.h"
#include "package_error.h"

namespace {

using namespace arvendel::sequence;

// The fuzz targets' test key (seed 0..31), not the publisher's.
constexpr std::string_view kTestKey =
    "03a107bff3ce10be1d70dd18e74bc09967e4d6309ba50d5f1ddc8664125531b8";

void CheckText(std::string_view text) {
    ParsedEntryList parsed;
    try {
        parsed = ParseEntryList(text);
    } catch (const PackageError& error) {
        FUZZ_CHECK(error.Kind() == FailureKind::DamagedPackage);
        return;
    }
    const std::string again = EntryListSignedText(parsed.list) + FormatHex(parsed.signature) + "\n";
    FUZZ_CHECK(again == text);
    FUZZ_CHECK(parsed.signedSize == text.size() - kSignatureDigits - 1);
    for (const ListedEntry& entry : parsed.list.entries) {
        FUZZ_CHECK(entry.folder ==
                   IsFolderEntry(entry.name, entry.hostSystem, entry.externalAttributes));
    }
    try {
        VerifyEntryListSignature(text, parsed, kTestKey);
    } catch (const PackageError&) {
    }
}

void CheckEntryBytes(std::string_view bytes) {
    if (bytes.size() < 30) {
        return;
    }
    ZipEntry entry;
    entry.name = std::string(kEntryListName);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    entry.crc32 = static_cast<std::uint32_t>(p[14] | p[15] << 8 | p[16] << 16) |
                  static_cast<std::uint32_t>(p[17]) << 24;
    entry.compressedSize = static_cast<std::uint32_t>(p[18] | p[19] << 8);
    entry.uncompressedSize = entry.compressedSize;
    try {
        CheckEntryListEntry(entry, bytes, kTestKey);
    } catch (const PackageError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    CheckText(input);
    CheckEntryBytes(input);
    return 0;
}
