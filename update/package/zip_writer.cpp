/*
 * Builds a ZIP archive front to back: a local header and data for each entry, then the central
 * directory and the end record. AddFile and AddFolder write through Append, which advances
 * position_, and remember each finished entry; Finish turns that list into the directory and
 * closes the writer to further calls. A file is deflated first and stored if that does not make it
 * smaller, so the output must allow truncation and rewriting at earlier offsets. Limits are
 * checked before values are narrowed to the format's 16- and 32-bit fields.
 */
#include "zip_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>

#include "little_endian.h"
#include "package_error.h"
#include "zip_end_record.h"

namespace arvendel::sequence {

namespace {

// Written both as the version needed and as the low byte of "version made by". Deflate and folder
// entries call for version 2.0, coded as 20.
constexpr std::uint16_t kVersion20 = 20;
// The all-ones values of the 16- and 32-bit fields mean "see the ZIP64
// record" to the reader, which refuses them; the largest usable values are
// one less.
constexpr std::uint64_t kLargestCount = 0xFFFE;
constexpr std::uint64_t kLargestSize = 0xFFFFFFFE;
constexpr std::size_t kLargestField = 0xFFFF;
// Data is read and deflated in pieces of this size.
constexpr std::size_t kBlock = 64 * 1024;

[[noreturn]] void TooLarge(const std::string& what) {
    throw PackageError(what + " is too large for a ZIP archive without ZIP64 extensions");
}

// Lengths are stored in 16 bits. A longer field would have its length cut, and a reader would take
// the rest of its bytes for the next record.
void RequireFieldLength(std::string_view field, const char* what) {
    if (field.size() > kLargestField) {
        TooLarge(what);
    }
}

// A deflate stream that ends itself.
class Deflater {
  public:
    Deflater() {
        // Raw deflate (no zlib header or trailer), as ZIP stores it.
        if (deflateInit2(&stream_, Z_BEST_COMPRESSION, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) !=
            Z_OK) {
            throw PackageError("out of memory starting to deflate");
        }
    }
    ~Deflater() { deflateEnd(&stream_); }
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    z_stream& Stream() { return stream_; }

  private:
    // Zeroed before the constructor's body runs, because deflateInit2 reads the allocator fields;
    // null selects zlib's own.
    z_stream stream_{};
};

// The fields both headers hold, from "version needed" to the extra field's
// length.
void AppendCommonFields(std::string& out, const ZipEntry& entry, std::string_view extra) {
    RequireFieldLength(entry.name, "an entry name");
    RequireFieldLength(extra, "an extra field");
    Append16(out, kVersion20);
    Append16(out, entry.flags);
    Append16(out, entry.method);
    Append16(out, entry.dosTime);
    Append16(out, entry.dosDate);
    Append32(out, entry.crc32);
    Append32(out, entry.compressedSize);
    Append32(out, entry.uncompressedSize);
    Append16(out, static_cast<std::uint32_t>(entry.name.size()));
    Append16(out, static_cast<std::uint32_t>(extra.size()));
}

}  // namespace

std::string LocalHeaderBytes(const ZipEntry& entry, std::string_view extra) {
    std::string out;
    Append32(out, kLocalHeaderSignature);
    AppendCommonFields(out, entry, extra);
    out += entry.name;
    out += extra;
    return out;
}

std::string CentralHeaderBytes(const ZipEntry& entry, std::string_view extra,
                               std::string_view comment) {
    RequireFieldLength(comment, "an entry comment");
    std::string out;
    Append32(out, kCentralHeaderSignature);
    // The system goes into the high byte: kHostUnix gives 3 << 8 | 20 = 0x0314, which ZipArchive
    // splits again.
    Append16(out, static_cast<std::uint32_t>(entry.hostSystem) << 8 | kVersion20);
    AppendCommonFields(out, entry, extra);
    Append16(out, static_cast<std::uint32_t>(comment.size()));
    Append16(out, 0);  // the disk the entry starts on
    Append16(out, 0);  // internal attributes
    Append32(out, entry.externalAttributes);
    Append32(out, entry.localHeaderOffset);
    out += entry.name;
    out += extra;
    out += comment;
    return out;
}

std::string EndRecordBytes(const EndRecordFields& fields, std::string_view comment) {
    std::string out;
    Append32(out, kEndRecordSignature);
    Append16(out, fields.diskNumber);
    Append16(out, fields.directoryDisk);
    Append16(out, fields.entriesOnDisk);
    Append16(out, fields.entryCount);
    Append32(out, fields.directorySize);
    Append32(out, fields.directoryOffset);
    // Taken from the fields, not from the comment's actual size, so the caller has to keep the two
    // in step.
    Append16(out, fields.commentLength);
    out += comment;
    return out;
}

DosDateTime ToDosDateTime(const CivilTime& local) {
    // The date counts years from 1980 in 7 bits, so earlier times become 1 January 1980, 00:00,
    // and times after 2107 become 31 December 2107, 23:59:58.
    if (local.year < 1980) {
        return {static_cast<std::uint16_t>(1 << 5 | 1), 0};
    }
    if (local.year > 2107) {
        return {static_cast<std::uint16_t>(127 << 9 | 12 << 5 | 31),
                static_cast<std::uint16_t>(23 << 11 | 59 << 5 | 29)};
    }
    DosDateTime result;
    // Seven bits of year, four of month, five of day: 15 March 2024 is 44 << 9 | 3 << 5 | 15 =
    // 22639.
    result.date =
        static_cast<std::uint16_t>((local.year - 1980) << 9 | local.month << 5 | local.day);
    // Seconds are stored halved, so odd ones round down: 13:45:31 is 13 << 11 | 45 << 5 | 15 =
    // 28079 and reads back as 13:45:30.
    result.time =
        static_cast<std::uint16_t>(local.hour << 11 | local.minute << 5 | local.second / 2);
    return result;
}

// Checks the limits and fills in what is known before the data; it writes nothing. Method, CRC-32
// and sizes keep their zero defaults for the caller to set.
ZipEntry ZipWriter::StartEntry(const ZipItem& item) {
    if (finished_) {
        throw PackageError("the archive is finished already");
    }
    if (entries_.size() >= kLargestCount) {
        TooLarge("an archive of more than " + std::to_string(kLargestCount) + " entries");
    }
    // Makes the cast of position_ below exact and keeps the offset clear of the ZIP64 marker
    // value.
    if (position_ > kLargestSize) {
        TooLarge("an archive of more than 4 GiB");
    }
    ZipEntry entry;
    entry.name = item.name;
    entry.hostSystem = item.hostSystem;
    // The data descriptor flag is never set, since AddFile puts the final CRC and sizes into the
    // local header itself.
    entry.flags = item.utf8Name ? kFlagUtf8Name : 0;
    entry.dosTime = item.modified.time;
    entry.dosDate = item.modified.date;
    entry.externalAttributes = item.externalAttributes;
    entry.localHeaderOffset = static_cast<std::uint32_t>(position_);
    return entry;
}

void ZipWriter::Append(std::string_view bytes) {
    output_.WriteAt(position_, bytes.data(), bytes.size());
    // Moved only after the write has returned, so a write that throws leaves position_ where it
    // was.
    position_ += bytes.size();
}

// A folder has no data: the header alone is written, with CRC-32 and both sizes zero.
void ZipWriter::AddFolder(const ZipItem& item) {
    ZipEntry entry = StartEntry(item);
    entry.method = kMethodStored;
    Append(LocalHeaderBytes(entry));
    entries_.push_back(std::move(entry));
}

void ZipWriter::AddFile(const ZipItem& item, ByteSource& data) {
    ZipEntry entry = StartEntry(item);
    // The size is taken once, and Deflate and Store both go by it. The source may be read twice
    // from its start, so it must give the same bytes each time.
    const std::uint64_t size = data.Size();
    if (size > kLargestSize) {
        TooLarge("the file \"" + item.name + "\"");
    }
    entry.uncompressedSize = static_cast<std::uint32_t>(size);
    // Written now for its length; rewritten below with the method, the
    // CRC-32 and the compressed size.
    Append(LocalHeaderBytes(entry));
    if (!Deflate(data, entry)) {
        Store(data, entry);
    }
    const std::string header = LocalHeaderBytes(entry);
    // Written with WriteAt and not Append, so that position_ stays behind the data, where the next
    // entry begins.
    output_.WriteAt(entry.localHeaderOffset, header.data(), header.size());
    entries_.push_back(std::move(entry));
}

// On success the entry gets its method, CRC-32 and compressed size. On false the entry is
// unchanged and position_ is back at the start of the data, ready for Store.
bool ZipWriter::Deflate(ByteSource& data, ZipEntry& entry) {
    const std::uint64_t dataOffset = position_;
    const std::uint64_t size = entry.uncompressedSize;
    Deflater deflater;
    z_stream& stream = deflater.Stream();
    std::vector<char> input(kBlock);
    std::vector<char> output(kBlock);
    uLong crc = crc32_z(0, nullptr, 0);
    std::uint64_t consumed = 0;
    std::uint64_t produced = 0;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        // Deflate may fill the output before it has used up the input, so new data is loaded only
        // when the old is gone.
        if (stream.avail_in == 0 && consumed < size) {
            const auto count =
                static_cast<std::size_t>(std::min<std::uint64_t>(kBlock, size - consumed));
            data.ReadAt(consumed, input.data(), count);
            crc = crc32_z(crc, reinterpret_cast<const Bytef*>(input.data()), count);
            consumed += count;
            stream.next_in = reinterpret_cast<Bytef*>(input.data());
            stream.avail_in = static_cast<uInt>(count);
        }
        stream.next_out = reinterpret_cast<Bytef*>(output.data());
        stream.avail_out = static_cast<uInt>(output.size());
        // Z_FINISH is given from the pass that loads the last block and repeated until
        // Z_STREAM_END. An empty file gets it at once.
        result = deflate(&stream, consumed == size ? Z_FINISH : Z_NO_FLUSH);
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            throw PackageError("cannot deflate the file \"" + entry.name + "\"");
        }
        const std::size_t count = output.size() - stream.avail_out;
        produced += count;
        // Once the output is as long as the data, storing wins whatever
        // follows.
        if (produced >= size) {
            // Blocks may have been written already: 100,000 bytes of random data pass the test
            // with the first 65,536 bytes of output and fail it later. Cutting them off keeps the
            // output's end at position_. An empty file always ends here, as any output is at least
            // 0 bytes long.
            output_.Truncate(dataOffset);
            position_ = dataOffset;
            return false;
        }
        Append(std::string_view(output.data(), count));
    }
    entry.method = kMethodDeflated;
    entry.crc32 = static_cast<std::uint32_t>(crc);
    // Fits in 32 bits, because the loop gives up unless the output stays shorter than the data.
    entry.compressedSize = static_cast<std::uint32_t>(produced);
    return true;
}

void ZipWriter::Store(ByteSource& data, ZipEntry& entry) {
    std::vector<char> block(kBlock);
    // The CRC starts afresh, since Deflate may have stopped before it had read the whole file. For
    // an empty file the loop does not run and the CRC stays 0.
    uLong crc = crc32_z(0, nullptr, 0);
    for (std::uint64_t copied = 0; copied < entry.uncompressedSize;) {
        const auto count = static_cast<std::size_t>(
            std::min<std::uint64_t>(kBlock, entry.uncompressedSize - copied));
        data.ReadAt(copied, block.data(), count);
        crc = crc32_z(crc, reinterpret_cast<const Bytef*>(block.data()), count);
        Append(std::string_view(block.data(), count));
        copied += count;
    }
    entry.method = kMethodStored;
    entry.crc32 = static_cast<std::uint32_t>(crc);
    entry.compressedSize = entry.uncompressedSize;
}

void ZipWriter::Finish(std::string_view comment) {
    if (finished_) {
        throw PackageError("the archive is finished already");
    }
    // Checked before the first directory byte is written, so a comment that is too long leaves the
    // output as it was.
    RequireFieldLength(comment, "the archive comment");
    const std::uint64_t directoryOffset = position_;
    for (const ZipEntry& entry : entries_) {
        Append(CentralHeaderBytes(entry));
    }
    const std::uint64_t directorySize = position_ - directoryOffset;
    // Both values are narrowed to 32 bits below, and all ones would send a reader looking for
    // ZIP64 records.
    if (directoryOffset > kLargestSize || directorySize > kLargestSize) {
        TooLarge("an archive of more than 4 GiB");
    }
    EndRecordFields end;
    // StartEntry stops at 0xFFFE entries, so the count fits in 16 bits.
    end.entriesOnDisk = static_cast<std::uint16_t>(entries_.size());
    end.entryCount = end.entriesOnDisk;
    end.directorySize = static_cast<std::uint32_t>(directorySize);
    end.directoryOffset = static_cast<std::uint32_t>(directoryOffset);
    end.commentLength = static_cast<std::uint16_t>(comment.size());
    Append(EndRecordBytes(end, comment));
    // Set last, after the end record is written; from then on StartEntry and a second Finish
    // throw.
    finished_ = true;
}

}  // namespace arvendel::sequence
