// The signed entry list: what a package holds, entry by entry, signed with the
// package key together with the release, so that any one entry can be checked
// without the rest of the file.
//
// The list travels as an entry of the archive itself, named kEntryListName,
// stored (not deflated), the archive's last entry before the central
// directory, so that one read of the package's end brings the end record,
// the directory and the list together. Its data is this text (ASCII, each
// line ending in one LF, fields separated by one blank):
//
//     arvendel-entry-list 1
//     release <a.b.c.d>
//     file <size> <sha256> <date> <time> <host> <attributes> <charset> <name>
//     folder <date> <time> <host> <attributes> <charset> <name>
//     ...
//     signature ed25519 <128 hex digits>
//
// One line per entry of the archive but the list's own, in any order, each
// name once. <size> is the uncompressed size in decimal without leading
// zeros; <sha256> the 64 lower-case hex digits of the SHA-256 of the
// uncompressed bytes; <date> and <time> the entry's MS-DOS date and time as 4
// lower-case hex digits each; <host> the system that made the entry (the high
// byte of "version made by") as 2 hex digits; <attributes> the external
// attributes as 8 hex digits (the MS-DOS attributes in the low bits, the Unix
// mode bits in the high 16 when <host> is 03); <charset> "utf8" when the
// entry is flagged as UTF-8, "oem" otherwise; <name> the stored name, every
// byte outside '!' to '~' and every '%' written as '%' and two upper-case hex
// digits, every other byte as it is. A line is "folder" exactly when the
// installation takes the entry for a folder (IsFolderEntry); a folder has no
// data. <a.b.c.d> has all four parts without leading zeros, as in the
// package signature. The digits are the Ed25519 signature (R, then S) of the
// SHA-512 digest of every byte of the text before them. Each field has
// exactly one text for each value, so a list has one form only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "checked_package.h"
#include "package_signature.h"
#include "release_number.h"
#include "sha256.h"
#include "zip_entry.h"

namespace arvendel::sequence {

inline constexpr std::string_view kEntryListName = "Arvendel.entries";
inline constexpr std::string_view kEntryListHeader = "arvendel-entry-list 1";
// Bounds that no package of the installation's reach comes near: at most
// the entries a ZIP archive without ZIP64 holds, and at most this many bytes.
inline constexpr std::size_t kEntryListLimit = 16 * 1024 * 1024;
inline constexpr std::size_t kEntryListMaxEntries = 0xFFFE;

struct ListedEntry {
    std::string name;  // the stored bytes
    bool utf8Name = false;
    bool folder = false;
    std::uint32_t size = 0;  // a folder's is 0
    Sha256Digest digest{};   // a folder's is all zero
    std::uint16_t dosDate = 0;
    std::uint16_t dosTime = 0;
    std::uint8_t hostSystem = kHostMsDos;
    std::uint32_t externalAttributes = 0;

    friend bool operator==(const ListedEntry&, const ListedEntry&) = default;
};

struct EntryList {
    ReleaseNumber release;
    std::vector<ListedEntry> entries;
};

// Whether the installation takes an entry of this name and attributes for a
// folder: the name ends in a separator, or the attributes say so.
bool IsFolderEntry(std::string_view storedName, std::uint8_t hostSystem,
                   std::uint32_t externalAttributes);

// What the list says of a directory entry whose uncompressed bytes have
// `digest` (ignored for a folder).
ListedEntry ListedEntryOf(const ZipEntry& entry, const Sha256Digest& digest);
// The directory entry that the delta path stages for a listed one: the
// list's fields, the directory's own offset, method and sizes left to it.
ZipEntry ApplyListedFields(ZipEntry entry, const ListedEntry& listed);

// The text before the signature's digits; PackageError when a bound would be
// passed or an entry is named twice.
std::string EntryListSignedText(const EntryList& list);

struct ParsedEntryList {
    EntryList list;
    Signature signature{};
    // The first `signedSize` bytes of the text are what the signature covers.
    std::size_t signedSize = 0;
};

// Whether the text is of the form this program reads: its first line is
// kEntryListHeader. A list of a later form is no damage; the delta path then
// takes the whole download, whose signature covers everything.
bool IsReadableEntryListForm(std::string_view text);

// Exactly the form above, within its bounds; PackageError of the kind
// DamagedPackage, saying what is wrong, otherwise.
ParsedEntryList ParseEntryList(std::string_view text);

// PackageError when the signature does not verify against `packageKey` (64
// hex digits) or the key is malformed.
void VerifyEntryListSignature(std::string_view text, const ParsedEntryList& parsed,
                              std::string_view packageKey);

// ParseEntryList, then VerifyEntryListSignature: the list of a text that the
// key holder signed.
EntryList CheckEntryList(std::string_view text, std::string_view packageKey);

// The list's entry among the directory's entries: the one named exactly
// kEntryListName; nullptr when there is none. PackageError (DamagedPackage)
// when there are several, or when it is not stored plainly (deflated,
// encrypted, with a data descriptor) or is larger than kEntryListLimit.
const ZipEntry* FindEntryListEntry(std::span<const ZipEntry> directory);

// Where the list's entry lies in the package: from its local header to the
// next local header or the central directory, whichever comes first. A read
// of these bytes is all CheckEntryListEntry needs.
struct PackageRange {
    std::uint64_t offset = 0;
    std::uint64_t end = 0;
};
PackageRange EntryListRange(const ZipEntry& listEntry, std::span<const ZipEntry> directory,
                            std::uint64_t centralDirectoryOffset);

// The list in `entryBytes`, the package's bytes from the local header of
// `listEntry` on (at least its header and data; anything after is ignored):
// the local header must agree with the directory, the data with its CRC-32,
// then CheckEntryList, then its release against `rules`, as the whole-file
// signature's release is checked. PackageError otherwise (ReleaseRefused for
// the release).
EntryList CheckEntryListEntry(const ZipEntry& listEntry, std::string_view entryBytes,
                              std::string_view packageKey, const ReleaseRules& rules = {});

// The bytes CheckEntryListEntry takes, read from `source`.
std::string ReadEntryListEntry(ByteSource& source, const ZipEntry& listEntry);

class ZipArchive;

// What the list of `archive` says: every entry but the list's own, in the
// directory's order, each file's data read (and checked as the installation
// checks it) and digested. PackageError when an entry cannot be read or a
// name comes twice.
std::vector<ListedEntry> ListArchiveEntries(ZipArchive& archive);

// PackageError naming the first difference when `list` does not name exactly
// the entries `actual`, each with the same fields.
void RequireListNames(const EntryList& list, const std::vector<ListedEntry>& actual);

// The entry list of a whole package whose signature verified as `release`,
// checked for what the delta path takes from it: its signature with
// `packageKey`, the same release, and every entry of the archive with its
// data's digest. nullopt when the package has no list; PackageError when any
// of it fails.
std::optional<EntryList> CheckPackageEntryList(ByteSource& source, ZipArchive& archive,
                                               std::string_view packageKey,
                                               const ReleaseNumber& release);

}  // namespace arvendel::sequence
