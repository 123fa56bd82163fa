// The end-of-central-directory record of a ZIP archive: where the central
// directory lies, how many entries it holds, and the archive comment, which
// carries the package signature.
#pragma once

#include <cstdint>
#include <string>

#include "byte_source.h"

namespace arvendel::sequence {

inline constexpr std::uint32_t kEndRecordSignature = 0x06054b50;
inline constexpr std::uint32_t kZip64LocatorSignature = 0x07064b50;
inline constexpr std::size_t kEndRecordSize = 22;
// Offset of the comment-length field inside the end record.
inline constexpr std::size_t kCommentLengthField = 20;
// The record is the last thing in the file but for a comment of at most
// 65,535 bytes: it is looked for in this many bytes at the end.
inline constexpr std::size_t kEndRecordSearchSize = kEndRecordSize + 0xFFFF;

struct EndRecord {
    std::uint64_t offset = 0;  // of the record's signature
    std::uint16_t entryCount = 0;
    std::uint32_t centralDirectorySize = 0;
    std::uint32_t centralDirectoryOffset = 0;
    // The comment's bytes begin here and run to the end of the file.
    std::uint64_t commentOffset = 0;
    std::string comment;
};

// Finds the record whose comment ends exactly at the end of the source and
// checks that it describes one single-volume archive without ZIP64 fields,
// whose central directory lies before the record. PackageError otherwise.
EndRecord FindEndRecord(ByteSource& source);

}  // namespace arvendel::sequence
