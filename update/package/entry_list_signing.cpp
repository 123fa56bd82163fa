/*
 * Rebuilds a ZIP archive so that a newly signed entry list is its last entry, then signs the whole
 * package. It first plans the moves that close the gap left by an older list and builds the new
 * tail in memory: the list's entry, the directory and the end record. Writing begins only after
 * the plan is complete and the size limits have been checked, so a refusal up to that point leaves
 * the file as it was. SignPackage comes last because it has to work on the finished bytes.
 */
#include "entry_list_signing.h"

#include <zlib.h>

#include <algorithm>
#include <numeric>
#include <string_view>
#include <vector>

#include "hex_text.h"
#include "little_endian.h"
#include "package_error.h"
#include "zip_end_record.h"
#include "zip_reader.h"
#include "zip_writer.h"

namespace arvendel::sequence {

namespace {

constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kOffsetField = 42;
// The largest entry count and offset a reader without ZIP64 takes: the
// all-ones values mean "see the ZIP64 record".
constexpr std::size_t kLargestCount = 0xFFFE;
constexpr std::uint64_t kLargestOffset = 0xFFFFFFFE;
// Entries that move down are copied in pieces of this size.
constexpr std::size_t kMoveBlock = 256 * 1024;
// The list's time: fixed, so that the same files give the same package.
constexpr std::uint16_t kListDate = 1 << 5 | 1;  // 1980-01-01

// Little-endian whatever the host's byte order: 0x01020304 becomes the bytes 04 03 02 01.
void Store32(char* p, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        p[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// The directory's records as stored, one for each entry in its order.
std::vector<std::string> CentralRecords(ByteSource& package, const EndRecord& record,
                                        std::size_t entryCount) {
    std::string directory(record.centralDirectorySize, '\0');
    package.ReadAt(record.centralDirectoryOffset, directory.data(), directory.size());
    std::vector<std::string> records;
    std::size_t position = 0;
    for (std::size_t index = 0; index < entryCount; ++index) {
        const auto* p = reinterpret_cast<const unsigned char*>(directory.data() + position);
        // The name, extra field and comment follow the fixed part, their lengths at 28, 30 and 32.
        // A record with a 10-byte name and nothing else takes 56 bytes.
        const std::size_t size =
            kCentralHeaderSize + Load16(p + 28) + Load16(p + 30) + Load16(p + 32);
        records.push_back(directory.substr(position, size));
        position += size;
    }
    return records;
}

// Copies `size` bytes from `from` down to `to` (below it), piece by piece
// from the front, so that nothing is overwritten before it has been read.
void MoveDown(RandomAccessFile& package, std::uint64_t from, std::uint64_t to, std::uint64_t size,
              std::vector<char>& block) {
    // 600 KiB with a 256 KiB block goes in pieces of 256, 256 and 88 KiB.
    for (std::uint64_t done = 0; done < size;) {
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), size - done));
        package.ReadAt(from + done, block.data(), count);
        package.WriteAt(to + done, block.data(), count);
        done += count;
    }
}

}  // namespace

std::string SignEntryList(const EntryList& list, const SecretKey& secretKey) {
    std::string text = EntryListSignedText(list);
    MemorySource source(text);
    // The digest covers exactly the text before the digits, so the digits and the line end must be
    // appended after signing.
    const Signature signature = SignDigest(secretKey, DigestPackage(source, text.size()));
    return text + FormatHex(signature) + "\n";
}

void SignPackageWithEntryList(RandomAccessFile& package, const SecretKey& secretKey,
                              const ReleaseNumber& release) {
    // Everything is read, checked and laid out before the first write.
    const EndRecord record = FindEndRecord(package);
    ZipArchive archive(package, record);
    const std::string text = SignEntryList({release, ListArchiveEntries(archive)}, secretKey);
    const std::vector<std::string> records = CentralRecords(package, record, archive.EntryCount());

    // Each entry's bytes run from its local header to the next one (or the
    // directory); a list's are taken out, the later entries' move down.
    std::vector<std::size_t> order(archive.EntryCount());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // The directory's order need not be the order of the data in the file. Sorting indexes rather
    // than entries keeps the link to `records` and `newOffset`, which follow the directory.
    std::stable_sort(order.begin(), order.end(), [&archive](std::size_t a, std::size_t b) {
        return archive.Entry(a).localHeaderOffset < archive.Entry(b).localHeaderOffset;
    });
    struct Move {
        std::uint64_t from = 0;
        std::uint64_t to = 0;
        std::uint64_t size = 0;
    };
    std::vector<Move> moves;
    std::vector<std::uint64_t> newOffset(archive.EntryCount());
    std::uint64_t removed = 0;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const std::size_t index = order[k];
        const std::uint64_t start = archive.Entry(index).localHeaderOffset;
        const std::uint64_t end = k + 1 < order.size()
                                      ? archive.Entry(order[k + 1]).localHeaderOffset
                                      : record.centralDirectoryOffset;
        if (archive.Entry(index).name == kEntryListName) {
            // Entries with equal offsets are neighbours after the sort: a list before its twin has
            // an empty range, a list after it has the same start as its predecessor. Cutting out
            // such a range would take the other entry's bytes too.
            if (end == start || (k > 0 && archive.Entry(order[k - 1]).localHeaderOffset == start)) {
                throw PackageError(
                    "damaged archive: the entry list shares its bytes with another entry");
            }
            // With a list at 100 to 300, an entry at 300 to 450 and the directory at 450,
            // `removed` becomes 200, the entry moves to 100 and `dataEnd` is 250.
            removed += end - start;
            continue;
        }
        newOffset[index] = start - removed;
        // Entries before the first list stay in place. An entry that shares its offset with the
        // next has an empty range here, so the shared bytes move once, with the last of them,
        // though each gets its new offset.
        if (removed > 0 && end > start) {
            moves.push_back({start, start - removed, end - start});
        }
    }
    const std::uint64_t dataEnd = record.centralDirectoryOffset - removed;

    ZipEntry listEntry;
    listEntry.name = std::string(kEntryListName);
    listEntry.method = kMethodStored;
    listEntry.dosDate = kListDate;
    listEntry.crc32 = static_cast<std::uint32_t>(
        crc32_z(crc32_z(0, nullptr, 0), reinterpret_cast<const Bytef*>(text.data()), text.size()));
    // A stored entry has the same size in both fields.
    listEntry.compressedSize = static_cast<std::uint32_t>(text.size());
    listEntry.uncompressedSize = listEntry.compressedSize;
    listEntry.localHeaderOffset = static_cast<std::uint32_t>(dataEnd);

    std::string tail = LocalHeaderBytes(listEntry) + text;
    const std::uint64_t directoryOffset = dataEnd + tail.size();
    std::size_t entryCount = 0;
    for (std::size_t index = 0; index < archive.EntryCount(); ++index) {
        if (archive.Entry(index).name == kEntryListName) {
            continue;
        }
        // Only the local header offset changes; the name, extra field, comment and other fields
        // keep their stored bytes. Records of older lists are dropped.
        std::string central = records[index];
        Store32(central.data() + kOffsetField, static_cast<std::uint32_t>(newOffset[index]));
        tail += central;
        ++entryCount;
    }
    tail += CentralHeaderBytes(listEntry);
    ++entryCount;
    const std::uint64_t directorySize = dataEnd + tail.size() - directoryOffset;
    // The narrowing casts above may have cut a value too large for its field, but then this check
    // throws before anything is written. The sum is where the directory ends, and no offset stored
    // above lies beyond it.
    if (entryCount > kLargestCount || directoryOffset + directorySize > kLargestOffset) {
        throw PackageError(
            "the archive with its entry list is too large for a ZIP archive without ZIP64 "
            "extensions");
    }
    EndRecordFields fields;
    fields.entriesOnDisk = static_cast<std::uint16_t>(entryCount);
    fields.entryCount = fields.entriesOnDisk;
    fields.directorySize = static_cast<std::uint32_t>(directorySize);
    fields.directoryOffset = static_cast<std::uint32_t>(directoryOffset);
    tail += EndRecordBytes(fields);

    std::vector<char> block(kMoveBlock);
    // The moves are in ascending file order and each target ends at or before the next source, so
    // running them in this order overwrites no bytes still to be read. Truncating afterwards drops
    // the old directory and end record, which could otherwise outlast a shorter tail.
    for (const Move& move : moves) {
        MoveDown(package, move.from, move.to, move.size, block);
    }
    package.Truncate(dataEnd);
    package.WriteAt(dataEnd, tail.data(), tail.size());
    SignPackage(package, secretKey, release);
}

std::string SignArchiveWithEntryList(std::string archive, const SecretKey& secretKey,
                                     const ReleaseNumber& release) {
    MemoryFile package(std::move(archive));
    SignPackageWithEntryList(package, secretKey, release);
    return package.TakeBytes();
}

}  // namespace arvendel::sequence
