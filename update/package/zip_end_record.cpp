/*
 * Finds the record that ends a ZIP archive by loading the file's tail and scanning it backwards
 * for a signature whose comment length fits. The fields are then decoded from fixed offsets, and
 * archives that need ZIP64, span volumes or place the directory beyond the record are refused.
 * ZipArchive's constructor sizes and places its directory read from the result without repeating
 * these checks, so they have to come first.
 */
#include "zip_end_record.h"

#include <algorithm>
#include <vector>

#include "little_endian.h"
#include "package_error.h"

namespace arvendel::sequence {

EndRecord FindEndRecord(ByteSource& source) {
    const std::uint64_t size = source.Size();
    if (size < kEndRecordSize) {
        throw PackageError("not a ZIP archive: too short for an end-of-central-directory record");
    }
    // For a file of 100,000 bytes the tail is 22 + 65,535 = 65,557 bytes and starts at offset
    // 34,443. A shorter file is loaded whole, with tailOffset 0.
    const std::size_t tailSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndRecordSearchSize));
    const std::uint64_t tailOffset = size - tailSize;
    std::vector<unsigned char> tail(tailSize);
    source.ReadAt(tailOffset, tail.data(), tail.size());

    // Scanning backwards takes the record nearest to the end whose comment
    // runs exactly to the end of the file; the signer picks the same one.
    std::size_t position = tailSize - kEndRecordSize;
    for (;;) {
        const unsigned char* p = tail.data() + position;
        // The signature's four bytes may also occur inside a comment, so the length has to fit as
        // well. With a 10-byte comment the record matches at tailSize - 32, as 32 bytes remain and
        // 22 + 10 = 32.
        if (Load32(p) == kEndRecordSignature &&
            position + kEndRecordSize + Load16(p + kCommentLengthField) == tailSize) {
            break;
        }
        if (position == 0) {
            throw PackageError(
                "not a ZIP archive: no end-of-central-directory record at the end of the file");
        }
        --position;
    }
    const unsigned char* p = tail.data() + position;
    EndRecord record;
    record.offset = tailOffset + position;
    const std::uint16_t diskNumber = Load16(p + 4);
    const std::uint16_t directoryDisk = Load16(p + 6);
    const std::uint16_t entriesOnDisk = Load16(p + 8);
    record.entryCount = Load16(p + 10);
    record.centralDirectorySize = Load32(p + 12);
    record.centralDirectoryOffset = Load32(p + 16);
    record.commentOffset = record.offset + kEndRecordSize;
    record.comment.assign(reinterpret_cast<const char*>(p + kEndRecordSize),
                          tailSize - position - kEndRecordSize);

    if (record.entryCount == 0xFFFF || record.centralDirectorySize == 0xFFFFFFFF ||
        record.centralDirectoryOffset == 0xFFFFFFFF ||
        (position >= 20 && Load32(p - 20) == kZip64LocatorSignature)) {
        throw PackageError("unsupported archive: it needs ZIP64 extensions");
    }
    if (diskNumber != 0 || directoryDisk != 0 || entriesOnDisk != record.entryCount) {
        throw PackageError("unsupported archive: it spans several volumes");
    }
    // Widened to 64 bits because the sum of two 32-bit fields can wrap: 0xFFFFFFF0 + 0x20 would
    // come out as 0x10 and pass.
    if (static_cast<std::uint64_t>(record.centralDirectoryOffset) + record.centralDirectorySize >
        record.offset) {
        throw PackageError("damaged archive: the central directory lies outside the archive");
    }
    return record;
}

}  // namespace arvendel::sequence
