/*
 * Writes, reads and checks a signed text that lists a package's entries with their metadata, sizes
 * and SHA-256 digests. For writing, ListArchiveEntries gathers the entries and EntryListSignedText
 * turns them into the text up to where the signature's digits go. For reading, CheckEntryListEntry
 * takes the list's raw bytes through header, CRC-32, parsing, signature and release checks, in
 * that order. CheckPackageEntryList does this for a whole package and then compares the list with
 * what the archive really holds. The parser accepts just the spelling the writer produces, so the
 * two must be changed together.
 */
#include "entry_list.h"

#include <zlib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "hex_text.h"
#include "little_endian.h"
#include "package_error.h"
#include "zip_reader.h"

namespace arvendel::sequence {

namespace {

constexpr std::string_view kReleaseLabel = "release ";
constexpr std::string_view kSignatureLabel = "signature ed25519 ";
constexpr std::string_view kFileLabel = "file";
constexpr std::string_view kFolderLabel = "folder";
// The fixed part of a ZIP local header; the name and the extra field follow it.
constexpr std::size_t kLocalHeaderSize = 30;
// ZIP stores a name's length in 16 bits.
constexpr std::size_t kLargestName = 0xFFFF;
// A listed file's data is read in pieces of this size.
constexpr std::size_t kReadBlock = 64 * 1024;

// The file type bits of a Unix mode, which ZIP keeps in the upper half of the external attributes.
constexpr std::uint32_t kUnixTypeMask = 0170000;
constexpr std::uint32_t kUnixDirectory = 0040000;

[[noreturn]] void Malformed(const std::string& what) {
    throw PackageError(FailureKind::DamagedPackage, "damaged entry list: " + what);
}

std::string Quoted(std::string_view name) {
    std::string quoted(1, '"');
    quoted.append(name).push_back('"');
    return quoted;
}

// Printable ASCII without the blank, which separates fields, and without '%', which starts an
// escape.
bool IsPlainNameByte(unsigned char byte) {
    return byte >= '!' && byte <= '~' && byte != '%';
}

// Makes a name fit into one field of a line: "a b%" becomes "a%20b%25". ParseName turns it back
// and relies on the upper-case digits used here.
std::string EscapedName(std::string_view name) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsPlainNameByte(byte)) {
            text.push_back(c);
        } else {
            text.push_back('%');
            text.push_back(kDigits[byte >> 4]);
            text.push_back(kDigits[byte & 0x0F]);
        }
    }
    return text;
}

int UpperHexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// True for empty text as well, so callers also check the length, themselves or through ParseHex.
bool IsLowerHex(std::string_view digits) {
    return std::all_of(digits.begin(), digits.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

// Exactly `count` lower-case hex digits of a number.
bool ParseHexNumber(std::string_view digits, std::size_t count, std::uint32_t* value) {
    // The exact length keeps the result in 32 bits, as callers ask for at most 8 digits. "4a21"
    // gives 18977; "4A21" and "04a21" are refused for a count of 4.
    if (digits.size() != count || !IsLowerHex(digits)) {
        return false;
    }
    std::uint32_t result = 0;
    for (const char c : digits) {
        result = result << 4 | static_cast<std::uint32_t>(c <= '9' ? c - '0' : c - 'a' + 10);
    }
    *value = result;
    return true;
}

std::string HexNumber(std::uint32_t value, std::size_t count) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text(count, '0');
    // Filled from the right, so short values get leading zeros: 0x21 with a count of 4 gives
    // "0021". Digits beyond `count` would be dropped.
    for (std::size_t i = count; i-- > 0; value >>= 4) {
        text[i] = kDigits[value & 0x0F];
    }
    return text;
}

// Decimal without leading zeros, at most 2^32 - 1.
bool ParseSize(std::string_view digits, std::uint32_t* value) {
    // "0" passes and "007" does not, so a size has one spelling. Ten digits at most keep the sum
    // below far from overflowing 64 bits.
    if (digits.empty() || digits.size() > 10 || (digits.size() > 1 && digits[0] == '0') ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    std::uint64_t result = 0;
    for (const char c : digits) {
        result = result * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // Ten digits can still be too many for 32 bits: 4294967296 is refused here.
    if (result > 0xFFFFFFFFULL) {
        return false;
    }
    *value = static_cast<std::uint32_t>(result);
    return true;
}

// The stored name of an escaped one; false for any other text than the one
// EscapedName gives.
bool ParseName(std::string_view text, std::string* name) {
    name->clear();
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte != '%') {
            if (!IsPlainNameByte(byte)) {
                return false;
            }
            name->push_back(text[at]);
            continue;
        }
        // An escape takes three characters, the '%' and two digits; this check keeps the reads of
        // at + 1 and at + 2 inside the text.
        if (text.size() - at < 3) {
            return false;
        }
        const int high = UpperHexValue(text[at + 1]);
        const int low = UpperHexValue(text[at + 2]);
        if (high < 0 || low < 0) {
            return false;
        }
        const auto decoded = static_cast<unsigned char>(high << 4 | low);
        // An escape for a byte that needs none is refused, so that a name has one spelling: "%41"
        // fails because 'A' is written as it is, while "%25" passes. A zero byte is refused too.
        if (IsPlainNameByte(decoded) || decoded == 0) {
            return false;
        }
        name->push_back(static_cast<char>(decoded));
        // Skips the two digits; the loop's own step skips the '%'.
        at += 2;
    }
    return !name->empty() && name->size() <= kLargestName;
}

// The fields of a line, split at single blanks; `count` of them, the last
// taking the rest (a name holds no blank).
bool SplitFields(std::string_view line, std::size_t count, std::vector<std::string_view>* fields) {
    fields->clear();
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const std::size_t blank = line.find(' ');
        // A blank at position 0 means an empty field, from two blanks in a row or one at the start
        // of the line.
        if (blank == std::string_view::npos || blank == 0) {
            return false;
        }
        fields->push_back(line.substr(0, blank));
        line.remove_prefix(blank + 1);
    }
    if (line.empty() || line.find(' ') != std::string_view::npos) {
        return false;
    }
    fields->push_back(line);
    return true;
}

// Parses one line of either kind. The fields from the date on are the same for both, so `field`
// marks where they begin: 3 after a file's size and digest, 1 for a folder. Each failed check
// throws through `bad`, so the later steps can rely on the field count and on the values already
// parsed.
ListedEntry ParseEntryLine(std::string_view line, std::size_t lineNumber) {
    const auto bad = [lineNumber](const std::string& what) {
        Malformed("line " + std::to_string(lineNumber) + ": " + what);
    };
    ListedEntry entry;
    std::vector<std::string_view> fields;
    std::size_t field = 1;
    if (line.starts_with("file ")) {
        if (!SplitFields(line, 9, &fields)) {
            bad("a file line has 9 fields");
        }
        if (!ParseSize(fields[1], &entry.size)) {
            bad("the size is not a decimal number of at most 4294967295");
        }
        const auto digest =
            IsLowerHex(fields[2]) ? ParseHex(fields[2], entry.digest.size()) : std::nullopt;
        if (!digest) {
            bad("the SHA-256 is not 64 lower-case hex digits");
        }
        std::copy(digest->begin(), digest->end(), entry.digest.begin());
        field = 3;
    } else if (line.starts_with("folder ")) {
        if (!SplitFields(line, 7, &fields)) {
            bad("a folder line has 7 fields");
        }
        entry.folder = true;
    } else {
        bad("not an entry line");
    }
    std::uint32_t date = 0;
    std::uint32_t time = 0;
    std::uint32_t host = 0;
    if (!ParseHexNumber(fields[field], 4, &date) || !ParseHexNumber(fields[field + 1], 4, &time)) {
        bad("the date and the time are not 4 lower-case hex digits each");
    }
    if (!ParseHexNumber(fields[field + 2], 2, &host)) {
        bad("the host system is not 2 lower-case hex digits");
    }
    if (!ParseHexNumber(fields[field + 3], 8, &entry.externalAttributes)) {
        bad("the attributes are not 8 lower-case hex digits");
    }
    // Nothing is lost in these casts: four hex digits fit 16 bits and two fit 8.
    entry.dosDate = static_cast<std::uint16_t>(date);
    entry.dosTime = static_cast<std::uint16_t>(time);
    entry.hostSystem = static_cast<std::uint8_t>(host);
    const std::string_view charset = fields[field + 4];
    if (charset != "utf8" && charset != "oem") {
        bad("the character set is neither utf8 nor oem");
    }
    entry.utf8Name = charset == "utf8";
    if (!ParseName(fields[field + 5], &entry.name)) {
        bad("the name is not an escaped name of 1 to 65535 bytes");
    }
    // The word at the start of the line must agree with what the name and attributes say.
    // Otherwise a folder line, which has no size or digest, could stand for an entry that is
    // installed as a file.
    if (IsFolderEntry(entry.name, entry.hostSystem, entry.externalAttributes) != entry.folder) {
        bad("the entry " + Quoted(entry.name) +
            (entry.folder ? " is listed as a folder, but the installation takes it for a file"
                          : " is listed as a file, but the installation takes it for a folder"));
    }
    return entry;
}

// The counterpart of ParseEntryLine; field order and digit counts must match it. A folder gives,
// for example, "folder 5a21 0000 03 41ed0010 utf8 docs/" and a line break.
std::string EntryLine(const ListedEntry& entry) {
    std::string line(entry.folder ? kFolderLabel : kFileLabel);
    const auto field = [&line](std::string_view text) {
        line.push_back(' ');
        line.append(text);
    };
    if (!entry.folder) {
        field(std::to_string(entry.size));
        field(FormatHex(entry.digest));
    }
    field(HexNumber(entry.dosDate, 4));
    field(HexNumber(entry.dosTime, 4));
    field(HexNumber(entry.hostSystem, 2));
    field(HexNumber(entry.externalAttributes, 8));
    field(entry.utf8Name ? "utf8" : "oem");
    field(EscapedName(entry.name));
    line.push_back('\n');
    return line;
}

// True when the entry's data lies in the package byte for byte, so it can be cut out without
// decompressing or decrypting. A data descriptor is excluded because the local header would then
// not carry the CRC and sizes that CheckEntryListEntry compares.
bool IsPlainlyStored(const ZipEntry& entry) {
    return entry.method == kMethodStored && entry.compressedSize == entry.uncompressedSize &&
           (entry.flags & (kFlagEncrypted | kFlagStrongEncryption | kFlagDataDescriptor)) == 0;
}

}  // namespace

// Any one of three signs makes a folder: the directory attribute, a name ending in a slash or
// backslash, or a Unix directory mode. For the last, attributes 0x41ED0000 give mode 040755, and
// the mask leaves 040000. The mode counts just for entries from a Unix host.
bool IsFolderEntry(std::string_view storedName, std::uint8_t hostSystem,
                   std::uint32_t externalAttributes) {
    if ((externalAttributes & kAttributeDirectory) != 0 ||
        (!storedName.empty() && (storedName.back() == '/' || storedName.back() == '\\'))) {
        return true;
    }
    return hostSystem == kHostUnix &&
           ((externalAttributes >> 16) & kUnixTypeMask) == kUnixDirectory;
}

ListedEntry ListedEntryOf(const ZipEntry& entry, const Sha256Digest& digest) {
    ListedEntry listed;
    listed.name = entry.name;
    listed.utf8Name = (entry.flags & kFlagUtf8Name) != 0;
    listed.folder = IsFolderEntry(entry.name, entry.hostSystem, entry.externalAttributes);
    // A folder's size and digest are left untouched, as in ParseEntryLine, since a folder line
    // carries neither.
    if (!listed.folder) {
        listed.size = entry.uncompressedSize;
        listed.digest = digest;
    }
    listed.dosDate = entry.dosDate;
    listed.dosTime = entry.dosTime;
    listed.hostSystem = entry.hostSystem;
    listed.externalAttributes = entry.externalAttributes;
    return listed;
}

// Puts the listed values over the entry's own. What the list does not carry, such as method,
// compressed size, CRC-32 and header offset, stays as it was, and so does a folder's uncompressed
// size.
ZipEntry ApplyListedFields(ZipEntry entry, const ListedEntry& listed) {
    entry.name = listed.name;
    // Clears the name's character set flag before setting it from the list; the other flags are
    // kept.
    entry.flags = static_cast<std::uint16_t>((entry.flags & ~kFlagUtf8Name) |
                                             (listed.utf8Name ? kFlagUtf8Name : 0));
    entry.dosDate = listed.dosDate;
    entry.dosTime = listed.dosTime;
    entry.hostSystem = listed.hostSystem;
    entry.externalAttributes = listed.externalAttributes;
    if (!listed.folder) {
        entry.uncompressedSize = listed.size;
    }
    return entry;
}

// Builds the text the signature covers: header, release, entry lines and the signature line's
// label. The signature's digits and a line break complete the list. Entries keep the order they
// have in `list`. PackageError when the result could not be read back.
std::string EntryListSignedText(const EntryList& list) {
    if (list.entries.size() > kEntryListMaxEntries) {
        throw PackageError("the entry list would name more than " +
                           std::to_string(kEntryListMaxEntries) + " entries");
    }
    std::string text = std::string(kEntryListHeader) + "\n" + std::string(kReleaseLabel) +
                       FormatRelease(list.release) + "\n";
    std::set<std::string_view> names;
    for (const ListedEntry& entry : list.entries) {
        // ParseName refuses the same names: empty, too long, or with a zero byte.
        if (entry.name.empty() || entry.name.size() > kLargestName ||
            entry.name.find('\0') != std::string::npos) {
            throw PackageError("the entry list cannot name the entry " + Quoted(entry.name));
        }
        if (!names.insert(entry.name).second) {
            throw PackageError("the archive holds the entry " + Quoted(entry.name) +
                               " twice; the entry list names each entry once");
        }
        text += EntryLine(entry);
    }
    text += kSignatureLabel;
    // Counts the digits and the final line break still to come, so that the complete list stays
    // within the limit ParseEntryList applies.
    if (text.size() + kSignatureDigits + 1 > kEntryListLimit) {
        throw PackageError("the entry list would be larger than " +
                           std::to_string(kEntryListLimit) + " bytes");
    }
    return text;
}

bool IsReadableEntryListForm(std::string_view text) {
    // The size is tested before the byte after the header is read. That byte must be a line break,
    // so a longer first line that merely begins like the header does not count.
    return text.starts_with(kEntryListHeader) && text.size() > kEntryListHeader.size() &&
           text[kEntryListHeader.size()] == '\n';
}

// Checks the form alone; nothing it returns is vouched for until VerifyEntryListSignature has
// passed for the same text. It reads line by line until the signature line, which must be the
// last.
ParsedEntryList ParseEntryList(std::string_view text) {
    if (text.size() > kEntryListLimit) {
        Malformed("it is larger than " + std::to_string(kEntryListLimit) + " bytes");
    }
    ParsedEntryList parsed;
    std::string_view rest = text;
    std::size_t lineNumber = 0;
    const auto nextLine = [&rest, &lineNumber]() -> std::string_view {
        const std::size_t end = rest.find('\n');
        // A line counts only with its line break, so a list cut off inside its last line is
        // refused too.
        if (end == std::string_view::npos) {
            Malformed("it ends without its signature line");
        }
        const std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end + 1);
        ++lineNumber;
        return line;
    };
    const std::string_view header = nextLine();
    if (header != kEntryListHeader) {
        Malformed(header.starts_with("arvendel-entry-list ")
                      ? "it has the form " + std::string(header.substr(20)) +
                            ", which this program does not read"
                      : "it does not begin with \"" + std::string(kEntryListHeader) + "\"");
    }
    const std::string_view releaseLine = nextLine();
    const std::string_view releaseText = releaseLine.starts_with(kReleaseLabel)
                                             ? releaseLine.substr(kReleaseLabel.size())
                                             : std::string_view();
    const auto release = ParseRelease(releaseText);
    // Writing the release out again and comparing refuses any spelling other than the one
    // FormatRelease gives. A missing label leaves empty text here.
    if (!release || FormatRelease(*release) != releaseText) {
        Malformed("line 2 is not \"release\" and a release of four parts");
    }
    parsed.list.release = *release;
    std::set<std::string> names;
    for (;;) {
        // Taken before nextLine moves `rest` on, so it is the offset of the line about to be read.
        const std::size_t lineStart = text.size() - rest.size();
        const std::string_view line = nextLine();
        if (line.starts_with(kSignatureLabel)) {
            if (!rest.empty()) {
                Malformed("something follows the signature line");
            }
            const std::string_view digits = line.substr(kSignatureLabel.size());
            const auto bytes =
                IsLowerHex(digits) ? ParseHex(digits, Signature{}.size()) : std::nullopt;
            if (!bytes) {
                Malformed("the signature is not 128 lower-case hex digits");
            }
            std::copy(bytes->begin(), bytes->end(), parsed.signature.begin());
            // The signed part ends right after the label, as EntryListSignedText builds it: the
            // label has 18 characters, so a signature line at offset 500 gives 518.
            parsed.signedSize = lineStart + kSignatureLabel.size();
            return parsed;
        }
        // Tested after the signature line, so a list with exactly the largest number of entries
        // still passes.
        if (parsed.list.entries.size() == kEntryListMaxEntries) {
            Malformed("it names more than " + std::to_string(kEntryListMaxEntries) + " entries");
        }
        ListedEntry entry = ParseEntryLine(line, lineNumber);
        if (entry.name == kEntryListName) {
            Malformed("it names itself");
        }
        // The set holds copies of the names, because the entry is moved into a growing vector just
        // below.
        if (!names.insert(entry.name).second) {
            Malformed("it names the entry " + Quoted(entry.name) + " twice");
        }
        parsed.list.entries.push_back(std::move(entry));
    }
}

void VerifyEntryListSignature(std::string_view text, const ParsedEntryList& parsed,
                              std::string_view packageKey) {
    const auto key = ParsePublicKey(packageKey);
    if (!key) {
        throw PackageError("the package key is not 64 hex digits of a usable Ed25519 public key");
    }
    MemorySource source(text);
    // The digest covers the first signedSize bytes of `text`, so `parsed` must come from this same
    // text.
    if (!VerifyDigestSignature(DigestPackage(source, parsed.signedSize), parsed.signature, *key)) {
        throw PackageError("the entry list's signature does not verify against the package key");
    }
}

// Parsing comes first because it finds the signature and the length it covers. The entries are
// returned only once the signature has verified.
EntryList CheckEntryList(std::string_view text, std::string_view packageKey) {
    ParsedEntryList parsed = ParseEntryList(text);
    VerifyEntryListSignature(text, parsed, packageKey);
    return std::move(parsed.list);
}

// Returns null when there is no list, which is not an error here. The result points into
// `directory`, which must outlive it. The loop goes on after a match, so that a second list is
// noticed.
const ZipEntry* FindEntryListEntry(std::span<const ZipEntry> directory) {
    const ZipEntry* found = nullptr;
    for (const ZipEntry& entry : directory) {
        if (entry.name != kEntryListName) {
            continue;
        }
        if (found != nullptr) {
            throw PackageError(FailureKind::DamagedPackage,
                               "damaged package: it holds more than one entry list");
        }
        if (!IsPlainlyStored(entry)) {
            throw PackageError(FailureKind::DamagedPackage,
                               "damaged package: the entry list is not stored plainly");
        }
        if (entry.uncompressedSize > kEntryListLimit) {
            throw PackageError(FailureKind::DamagedPackage,
                               "damaged package: the entry list is larger than " +
                                   std::to_string(kEntryListLimit) + " bytes");
        }
        found = &entry;
    }
    return found;
}

// The bytes to fetch for the list: from its local header to the next local header behind it, or to
// the central directory if none follows. With the list at 100, other headers at 0, 900 and 5000
// and the central directory at 9000, the range is 100 to 900. The directory need not be sorted by
// offset.
PackageRange EntryListRange(const ZipEntry& listEntry, std::span<const ZipEntry> directory,
                            std::uint64_t centralDirectoryOffset) {
    PackageRange range{listEntry.localHeaderOffset, centralDirectoryOffset};
    for (const ZipEntry& entry : directory) {
        if (entry.localHeaderOffset > listEntry.localHeaderOffset &&
            entry.localHeaderOffset < range.end) {
            range.end = entry.localHeaderOffset;
        }
    }
    return range;
}

// Checks the list from its raw bytes, which begin at its local header and may run on past its
// data, as a range from EntryListRange can. The result is returned after all checks have passed.
EntryList CheckEntryListEntry(const ZipEntry& listEntry, std::string_view entryBytes,
                              std::string_view packageKey, const ReleaseRules& rules) {
    const auto bad = [](const std::string& what) {
        throw PackageError(FailureKind::DamagedPackage, "damaged package: the entry list " + what);
    };
    if (!IsPlainlyStored(listEntry)) {
        bad("is not stored plainly");
    }
    if (entryBytes.size() < kLocalHeaderSize) {
        bad("is cut off in its local header");
    }
    const auto* header = reinterpret_cast<const unsigned char*>(entryBytes.data());
    // The values used below come from the central directory, so the local header must repeat them.
    if (Load32(header) != kLocalHeaderSignature || Load16(header + 6) != listEntry.flags ||
        Load16(header + 8) != listEntry.method || Load32(header + 14) != listEntry.crc32 ||
        Load32(header + 18) != listEntry.compressedSize ||
        Load32(header + 22) != listEntry.uncompressedSize) {
        bad("has a local header that disagrees with the central directory");
    }
    // The name and extra field lengths are taken from the local header, since its extra field may
    // differ in length from the central one. A name of 20 bytes and no extra field put the data at
    // 50.
    const std::size_t dataOffset = kLocalHeaderSize + Load16(header + 26) + Load16(header + 28);
    // The first test keeps the subtraction in the second from wrapping round.
    if (entryBytes.size() < dataOffset ||
        entryBytes.size() - dataOffset < listEntry.uncompressedSize) {
        bad("is cut off");
    }
    const std::string_view data = entryBytes.substr(dataOffset, listEntry.uncompressedSize);
    if (crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(data.data()), data.size()) !=
        listEntry.crc32) {
        bad("does not match its CRC-32");
    }
    EntryList list = CheckEntryList(data, packageKey);
    // The rules are applied to a release whose signature has already verified.
    // CheckPackageEntryList passes no rules and compares the release itself.
    CheckRelease(list.release, rules);
    return list;
}

// Reads the header alone first, to learn the lengths of the name and extra field, then header and
// data in one piece. It judges nothing; CheckEntryListEntry does that with the returned bytes.
std::string ReadEntryListEntry(ByteSource& source, const ZipEntry& listEntry) {
    unsigned char header[kLocalHeaderSize];
    source.ReadAt(listEntry.localHeaderOffset, header, sizeof header);
    // The limit bounds the memory asked for, even if the directory states a huge size.
    const std::size_t size = kLocalHeaderSize + Load16(header + 26) + Load16(header + 28) +
                             std::min<std::size_t>(listEntry.uncompressedSize, kEntryListLimit);
    std::string bytes(size, '\0');
    source.ReadAt(listEntry.localHeaderOffset, bytes.data(), bytes.size());
    return bytes;
}

std::vector<ListedEntry> ListArchiveEntries(ZipArchive& archive) {
    std::vector<ListedEntry> listed;
    std::set<std::string_view> names;
    std::vector<char> block(kReadBlock);
    for (std::size_t index = 0; index < archive.EntryCount(); ++index) {
        const ZipEntry& entry = archive.Entry(index);
        // The list is left out, as ParseEntryList refuses one that names itself.
        if (entry.name == kEntryListName) {
            continue;
        }
        if (!names.insert(entry.name).second) {
            throw PackageError("the archive holds the entry " + Quoted(entry.name) +
                               " twice; the entry list names each entry once");
        }
        // Every entry's data is read, a folder's too: what the installation
        // would refuse is refused here.
        const std::unique_ptr<EntryDataReader> data = archive.OpenEntryData(index);
        Sha256 sha;
        for (;;) {
            const std::size_t count = data->ReadBlock(block.data(), block.size());
            sha.Add(block.data(), count);
            // A block that is not full marks the end. An entry of 131072 bytes takes two full
            // blocks and then a read that gives 0.
            if (count < block.size()) {
                break;
            }
        }
        listed.push_back(ListedEntryOf(entry, sha.Finish()));
    }
    return listed;
}

// Requires both sides to hold the same entries with equal fields, in any order. Each match is
// taken out of the map, so what remains at the end is listed but not in the archive.
void RequireListNames(const EntryList& list, const std::vector<ListedEntry>& actual) {
    std::map<std::string_view, const ListedEntry*> byName;
    for (const ListedEntry& entry : list.entries) {
        byName[entry.name] = &entry;
    }
    for (const ListedEntry& entry : actual) {
        const auto listed = byName.find(entry.name);
        if (listed == byName.end()) {
            throw PackageError(
                FailureKind::DamagedPackage,
                "damaged package: the entry list does not name the entry " + Quoted(entry.name));
        }
        if (!(*listed->second == entry)) {
            throw PackageError(
                FailureKind::DamagedPackage,
                "damaged package: the entry list disagrees with the entry " + Quoted(entry.name));
        }
        byName.erase(listed);
    }
    if (!byName.empty()) {
        throw PackageError(FailureKind::DamagedPackage, "damaged package: the entry list names " +
                                                            Quoted(byName.begin()->first) +
                                                            ", which the archive does not hold");
    }
}

// Gives nothing when the package has no entry list, and throws when it has one that fails a check.
// `release` is the one the package's own signature vouches for.
std::optional<EntryList> CheckPackageEntryList(ByteSource& source, ZipArchive& archive,
                                               std::string_view packageKey,
                                               const ReleaseNumber& release) {
    std::vector<ZipEntry> directory;
    directory.reserve(archive.EntryCount());
    for (std::size_t index = 0; index < archive.EntryCount(); ++index) {
        // The copies give FindEntryListEntry one contiguous range, and listEntry points into it
        // until the end of this function.
        directory.push_back(archive.Entry(index));
    }
    const ZipEntry* listEntry = FindEntryListEntry(directory);
    if (listEntry == nullptr) {
        return std::nullopt;
    }
    EntryList list =
        CheckEntryListEntry(*listEntry, ReadEntryListEntry(source, *listEntry), packageKey);
    // Both signatures may verify and still belong to different releases, so the two numbers are
    // compared.
    if (list.release != release) {
        throw PackageError(FailureKind::DamagedPackage,
                           "damaged package: the entry list holds release " +
                               FormatRelease(list.release) + ", the package's signature " +
                               FormatRelease(release));
    }
    // Comes last because it reads and hashes the data of every other entry.
    RequireListNames(list, ListArchiveEntries(archive));
    return list;
}

}  // namespace arvendel::sequence
