/*
 * Turns the central directory into a list of entries and streams each entry's data through a
 * reader that verifies it. The ZipArchive constructor parses and bounds-checks the directory once;
 * OpenEntryData then compares an entry with its local header and data descriptor, computes where
 * the data starts and picks a reader for the method. The readers share a base that tracks the
 * input left, the output produced and the running CRC-32. Size and CRC are settled only at the
 * end, so a caller must read up to the short or empty last block before relying on the data.
 */
#include "zip_reader.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "little_endian.h"
#include "package_error.h"

namespace arvendel::sequence {

namespace {

// The fixed part of the header; the name, extra field and comment follow it with lengths of their
// own.
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kLocalHeaderSize = 30;
// Deflate cannot expand data by more than this factor (a length-258 match
// coded in two bits); a larger declared size is a lie.
constexpr std::uint64_t kDeflateMaxRatio = 1032;
// Compressed input is read in pieces of this size.
constexpr std::size_t kInputBlock = 64 * 1024;

// For archives that contradict themselves. Features that are merely not supported throw
// PackageError directly, with a different text.
[[noreturn]] void Damaged(const std::string& what) {
    throw PackageError("damaged archive: " + what);
}

std::string Describe(const ZipEntry& entry) {
    return "entry \"" + entry.name + "\"";
}

// Common to both methods: counts what is produced and checks it at the end.
class CheckedReader : public EntryDataReader {
  public:
    // The entry is copied, but the source is held by reference and must outlive the reader.
    CheckedReader(ByteSource& source, const ZipEntry& entry, std::uint64_t dataOffset)
        : source_(source),
          entry_(entry),
          position_(dataOffset),
          remainingInput_(entry.compressedSize) {}

  protected:
    // Adds a produced block; after the last one checks size and CRC-32.
    void Account(const char* data, std::size_t size) {
        produced_ += size;
        // Checked on each block, so produced_ never exceeds the declared size once this returns.
        // InflateReader's subtraction for the next block depends on that.
        if (produced_ > entry_.uncompressedSize) {
            Damaged(Describe(entry_) + " holds more data than its declared size");
        }
        crc_ = crc32_z(crc_, reinterpret_cast<const Bytef*>(data), size);
    }
    void Finish() {
        // The size is compared before the CRC, so that missing data is reported as such and not as
        // a checksum mismatch.
        if (produced_ != entry_.uncompressedSize) {
            Damaged(Describe(entry_) + " holds less data than its declared size");
        }
        if (crc_ != entry_.crc32) {
            Damaged("CRC-32 mismatch in " + Describe(entry_));
        }
    }
    // Reads up to `size` bytes of the entry's compressed data.
    std::size_t ReadInput(char* buffer, std::size_t size) {
        // Capping at remainingInput_ keeps reads inside the entry's own data; once that is used
        // up, the count is 0.
        const std::size_t count =
            static_cast<std::size_t>(std::min<std::uint64_t>(size, remainingInput_));
        source_.ReadAt(position_, buffer, count);
        position_ += count;
        remainingInput_ -= count;
        return count;
    }

    ByteSource& source_;
    const ZipEntry entry_;
    std::uint64_t position_;
    std::uint64_t remainingInput_;
    std::uint64_t produced_ = 0;
    // With a null buffer crc32_z returns the starting value for a CRC.
    uLong crc_ = crc32_z(0, nullptr, 0);
    bool finished_ = false;
};

class StoredReader : public CheckedReader {
  public:
    using CheckedReader::CheckedReader;

    std::size_t ReadBlock(char* buffer, std::size_t capacity) override {
        if (finished_) {
            return 0;
        }
        const std::size_t count = ReadInput(buffer, capacity);
        Account(buffer, count);
        // A short block marks the end. When the size is a multiple of the capacity, the end shows
        // one call later: 100 bytes read with capacity 50 give 50, 50 and 0, and the third call
        // runs Finish.
        if (count < capacity) {
            finished_ = true;
            Finish();
        }
        return count;
    }
};

class InflateReader : public CheckedReader {
  public:
    InflateReader(ByteSource& source, const ZipEntry& entry, std::uint64_t dataOffset)
        : CheckedReader(source, entry, dataOffset), input_(kInputBlock) {
        // zlib reads the allocator and input fields during inflateInit2, so they must be set
        // before it; null allocators select its own.
        std::memset(&stream_, 0, sizeof stream_);
        // Raw deflate: no zlib header or trailer.
        if (inflateInit2(&stream_, -15) != Z_OK) {
            throw PackageError("out of memory starting to inflate " + Describe(entry_));
        }
    }
    ~InflateReader() override { inflateEnd(&stream_); }
    // zlib's internal state points back at its z_stream, and next_in points into input_, so a copy
    // would share both with the original.
    InflateReader(const InflateReader&) = delete;
    InflateReader& operator=(const InflateReader&) = delete;

    std::size_t ReadBlock(char* buffer, std::size_t capacity) override {
        if (finished_) {
            return 0;
        }
        // Reached when the stream's end came together with a full block. The caller could not tell
        // that block was the last, so the final checks wait for this empty one.
        if (endPending_) {
            // The stream ended exactly with the last full block.
            finished_ = true;
            Finish();
            return 0;
        }
        // One byte more than the declared size may hold is asked for, so that
        // excess data shows without being produced in bulk.
        const std::uint64_t allowed = entry_.uncompressedSize - produced_ + 1;
        // With 100 bytes declared and a capacity of 64, the first call asks for 64 and the second
        // for 100 - 64 + 1 = 37. A correct stream fills 36 of these and ends. The spare byte also
        // lets inflate go on to the end marker when the output is already complete.
        const std::size_t room =
            static_cast<std::size_t>(std::min<std::uint64_t>(capacity, allowed));
        stream_.next_out = reinterpret_cast<Bytef*>(buffer);
        // The cast loses nothing: the constructor of ZipArchive refuses a declared size of
        // 0xFFFFFFFF, so room is at most 0xFFFFFFFE + 1.
        stream_.avail_out = static_cast<uInt>(room);
        bool ended = false;
        while (stream_.avail_out > 0) {
            // Refilled only once empty, because input left over from the previous call is still
            // waiting in input_.
            if (stream_.avail_in == 0 && remainingInput_ > 0) {
                stream_.next_in = reinterpret_cast<Bytef*>(input_.data());
                stream_.avail_in = static_cast<uInt>(ReadInput(input_.data(), input_.size()));
            }
            const uInt outBefore = stream_.avail_out;
            const int result = inflate(&stream_, Z_NO_FLUSH);
            if (result == Z_STREAM_END) {
                ended = true;
                break;
            }
            if (result == Z_MEM_ERROR) {
                throw PackageError("out of memory inflating " + Describe(entry_));
            }
            // Z_BUF_ERROR means only that no progress was possible this time. Whether the data has
            // run out is decided by the next check.
            if (result != Z_OK && result != Z_BUF_ERROR) {
                Damaged("corrupt deflate data in " + Describe(entry_) +
                        (stream_.msg != nullptr ? std::string(" (") + stream_.msg + ")" : ""));
            }
            // No input is left and inflate wrote nothing although there was space, so nothing more
            // can come. Without this check a truncated stream would keep the loop running forever.
            if (stream_.avail_in == 0 && remainingInput_ == 0 && stream_.avail_out == outBefore) {
                Damaged("the deflate data of " + Describe(entry_) + " ends early");
            }
        }
        const std::size_t count = room - stream_.avail_out;
        // If the loop filled a room smaller than the capacity, the data is one byte over its
        // declared size and this call throws. A block shorter than the capacity is therefore
        // returned only at the end of the stream.
        Account(buffer, count);
        if (ended) {
            // The end marker must fall on the last compressed byte; extra bytes after it are
            // refused instead of skipped.
            if (stream_.avail_in != 0 || remainingInput_ != 0) {
                Damaged("the deflate data of " + Describe(entry_) +
                        " is shorter than its compressed size");
            }
            if (count == capacity) {
                endPending_ = true;
            } else {
                finished_ = true;
                Finish();
            }
        }
        return count;
    }

  private:
    std::vector<char> input_;
    z_stream stream_;
    bool endPending_ = false;
};

}  // namespace

ZipArchive::ZipArchive(ByteSource& source, const EndRecord& endRecord)
    : source_(source), centralDirectoryOffset_(endRecord.centralDirectoryOffset) {
    // The size is not checked here. It must come from FindEndRecord, which has made sure that the
    // directory fits in front of the end record, so the allocation cannot exceed the file's size.
    std::vector<unsigned char> directory(endRecord.centralDirectorySize);
    source_.ReadAt(endRecord.centralDirectoryOffset, directory.data(), directory.size());
    entries_.reserve(endRecord.entryCount);

    std::size_t position = 0;
    for (std::size_t index = 0; index < endRecord.entryCount; ++index) {
        // Position never passes directory.size(), so the subtraction cannot wrap. Comparing what
        // is left also avoids an addition that might overflow.
        if (directory.size() - position < kCentralHeaderSize) {
            Damaged("the central directory is truncated");
        }
        const unsigned char* p = directory.data() + position;
        if (Load32(p) != kCentralHeaderSignature) {
            Damaged("bad central directory header");
        }
        const std::size_t nameLength = Load16(p + 28);
        const std::size_t extraLength = Load16(p + 30);
        const std::size_t commentLength = Load16(p + 32);
        const std::size_t recordSize =
            kCentralHeaderSize + nameLength + extraLength + commentLength;
        if (directory.size() - position < recordSize) {
            Damaged("the central directory is truncated");
        }
        ZipEntry entry;
        // The low byte is the version and is dropped: 0x0314 gives 3, which is kHostUnix.
        entry.hostSystem = static_cast<std::uint8_t>(Load16(p + 4) >> 8);
        entry.flags = Load16(p + 8);
        entry.method = Load16(p + 10);
        entry.dosTime = Load16(p + 12);
        entry.dosDate = Load16(p + 14);
        entry.crc32 = Load32(p + 16);
        entry.compressedSize = Load32(p + 20);
        entry.uncompressedSize = Load32(p + 24);
        const std::uint16_t startDisk = Load16(p + 34);
        entry.externalAttributes = Load32(p + 38);
        entry.localHeaderOffset = Load32(p + 42);
        entry.name.assign(reinterpret_cast<const char*>(p + kCentralHeaderSize), nameLength);

        // All ones in one of these fields means that the real value is in a ZIP64 extra field,
        // which is not read here.
        if (entry.compressedSize == 0xFFFFFFFF || entry.uncompressedSize == 0xFFFFFFFF ||
            entry.localHeaderOffset == 0xFFFFFFFF) {
            throw PackageError("unsupported archive: it needs ZIP64 extensions");
        }
        if (startDisk != 0) {
            throw PackageError("unsupported archive: it spans several volumes");
        }
        if (entry.name.empty()) {
            Damaged("an entry has an empty name");
        }
        // A function taking a C string would stop at the NUL and so work with a shorter name than
        // the one listed.
        if (entry.name.find('\0') != std::string::npos) {
            Damaged("an entry name holds a NUL byte");
        }
        // A lower bound that counts the fixed local header without its name and extra field. It
        // ensures that OpenEntryData can read that header in front of the directory; the exact end
        // is checked there, once the local lengths are known.
        if (static_cast<std::uint64_t>(entry.localHeaderOffset) + kLocalHeaderSize +
                entry.compressedSize >
            centralDirectoryOffset_) {
            Damaged(Describe(entry) + " lies outside the archive's data");
        }
        entries_.push_back(std::move(entry));
        position += recordSize;
    }
    // Bytes left over mean that the entry count and the directory size of the end record
    // contradict each other.
    if (position != directory.size()) {
        Damaged("the central directory's size does not match its entries");
    }
}

std::unique_ptr<EntryDataReader> ZipArchive::OpenEntryData(std::size_t index) {
    // An index outside the list makes at() throw std::out_of_range, not PackageError.
    const ZipEntry& entry = entries_.at(index);
    if ((entry.flags & (kFlagEncrypted | kFlagStrongEncryption)) != 0) {
        throw PackageError("unsupported archive: " + Describe(entry) + " is encrypted");
    }
    if (entry.method != kMethodStored && entry.method != kMethodDeflated) {
        throw PackageError("unsupported archive: " + Describe(entry) + " uses compression method " +
                           std::to_string(entry.method));
    }
    if (entry.method == kMethodStored && entry.compressedSize != entry.uncompressedSize) {
        Damaged("the sizes of stored " + Describe(entry) + " differ");
    }
    // For a compressed size of 2 the limit is (2 + 2) * 1032 = 4128 bytes. The added 2 gives very
    // small entries some slack, and 2ULL moves the calculation to 64 bits, where it cannot wrap.
    if (entry.method == kMethodDeflated &&
        entry.uncompressedSize > (entry.compressedSize + 2ULL) * kDeflateMaxRatio) {
        Damaged("the declared size of " + Describe(entry) +
                " is impossible for its compressed size");
    }

    unsigned char header[kLocalHeaderSize];
    source_.ReadAt(entry.localHeaderOffset, header, sizeof header);
    if (Load32(header) != kLocalHeaderSignature) {
        Damaged("bad local header of " + Describe(entry));
    }
    const std::uint16_t localFlags = Load16(header + 6);
    // XOR leaves the bits in which the two flag fields differ, and the mask keeps the encryption
    // and descriptor bits. Differences in other flags are tolerated.
    if (Load16(header + 8) != entry.method ||
        ((localFlags ^ entry.flags) & (kFlagEncrypted | kFlagDataDescriptor)) != 0) {
        Damaged("the local header of " + Describe(entry) + " disagrees with the central directory");
    }
    // The local name and extra lengths are used because the extra field may differ from the one in
    // the central directory. A header at 100 with a 5-byte name and no extra field puts the data
    // at 100 + 30 + 5 = 135.
    const std::uint64_t dataOffset = static_cast<std::uint64_t>(entry.localHeaderOffset) +
                                     kLocalHeaderSize + Load16(header + 26) + Load16(header + 28);
    const std::uint64_t dataEnd = dataOffset + entry.compressedSize;
    if (dataEnd > centralDirectoryOffset_) {
        Damaged("the data of " + Describe(entry) + " runs past the archive's data");
    }

    if ((entry.flags & kFlagDataDescriptor) != 0) {
        // The descriptor repeats CRC-32 and sizes after the data, with or
        // without its signature; it must agree with the central directory.
        unsigned char descriptor[16] = {};
        // The check of dataEnd above keeps this subtraction from wrapping. The descriptor takes 12
        // bytes without its signature and 16 with it, so near the directory fewer than 16 may be
        // left.
        const std::size_t available = static_cast<std::size_t>(
            std::min<std::uint64_t>(16, centralDirectoryOffset_ - dataEnd));
        if (available < 12) {
            Damaged("the data descriptor of " + Describe(entry) + " is missing");
        }
        source_.ReadAt(dataEnd, descriptor, available);
        const auto agrees = [&entry](const unsigned char* values) {
            return Load32(values) == entry.crc32 && Load32(values + 4) == entry.compressedSize &&
                   Load32(values + 8) == entry.uncompressedSize;
        };
        const bool signedForm = available == 16 && Load32(descriptor) == kDataDescriptorSignature;
        // Both forms are tried because a CRC-32 may happen to equal the signature. In the unsigned
        // form the last 4 of 16 bytes belong to whatever follows and are not compared.
        if (!agrees(descriptor) && !(signedForm && agrees(descriptor + 4))) {
            Damaged("the data descriptor of " + Describe(entry) +
                    " disagrees with the central directory");
        }
    } else if (Load32(header + 14) != entry.crc32 || Load32(header + 18) != entry.compressedSize ||
               Load32(header + 22) != entry.uncompressedSize) {
        // Without a descriptor the local header must hold the CRC and sizes itself. With one, its
        // own copies are not looked at.
        Damaged("the local header of " + Describe(entry) + " disagrees with the central directory");
    }

    if (entry.method == kMethodStored) {
        return std::make_unique<StoredReader>(source_, entry, dataOffset);
    }
    // The method check at the top let only two methods through, so this one is deflated.
    return std::make_unique<InflateReader>(source_, entry, dataOffset);
}

}  // namespace arvendel::sequence
