/*
 * Builds a ZIP archive in memory from queued entries, letting a test replace single header fields
 * without touching the rest. The Add methods only store entries; Build does the work, encoding
 * each one, appending its local header and data to the output and collecting its central header
 * separately. The collected directory and the end record follow once all entries are written.
 * Overrides change what the records claim, not where the parts really lie, which is what ZipLayout
 * reports.
 */
#include "zip_test_writer.h"

#include <zlib.h>

#include <stdexcept>

#include "little_endian.h"
#include "zip_writer.h"

namespace arvendel::testsupport {

namespace {

// One entry's data as written, with the header values that describe it. The values may
// deliberately disagree with the bytes when the test overrides them.
struct Encoded {
    std::string bytes;
    std::uint16_t method;
    std::uint32_t crc;
    std::uint32_t compressedSize;
    std::uint32_t uncompressedSize;
    std::uint32_t externalAttributes;
    std::uint16_t flags;
};

// Chooses the data first, then fills each field from its override or from a computed value.
// rawData wins over any encoding, and a folder's data is never deflated.
Encoded Encode(const ZipTestEntry& entry) {
    Encoded encoded;
    if (entry.rawData) {
        encoded.bytes = *entry.rawData;
    } else if (entry.directory || entry.method == ZipMethod::Stored) {
        encoded.bytes = entry.data;
    } else {
        encoded.bytes = RawDeflate(entry.data);
    }
    encoded.method = entry.methodField.value_or(
        entry.directory ? std::uint16_t{0} : static_cast<std::uint16_t>(entry.method));
    // CRC-32 and uncompressed size come from `data` even when rawData replaces the written bytes,
    // while the compressed size follows the bytes actually written.
    encoded.crc = entry.crc32.value_or(ZipCrc32(entry.data));
    encoded.compressedSize =
        entry.compressedSize.value_or(static_cast<std::uint32_t>(encoded.bytes.size()));
    encoded.uncompressedSize =
        entry.uncompressedSize.value_or(static_cast<std::uint32_t>(entry.data.size()));
    encoded.externalAttributes = entry.externalAttributes.value_or(entry.directory ? 0x10 : 0x20);
    // Bit 3 (0x0008) is the ZIP flag announcing a data descriptor, so it is set along with any
    // flags the test asked for.
    encoded.flags = static_cast<std::uint16_t>(entry.flags | (entry.dataDescriptor ? 0x0008 : 0));
    return encoded;
}

}  // namespace

// Compresses in a single call. The negative window bits (-15) select raw deflate with a 32 KB
// window, the form ZIP entries hold, without zlib's header and checksum.
std::string RawDeflate(std::string_view data, int level) {
    z_stream stream{};
    if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // deflateBound gives the largest possible output for this stream's settings, so one deflate
    // call with Z_FINISH has room to complete.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
    // zlib declares next_in as non-const by default but does not modify the input.
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&stream, Z_FINISH);
    // Trims the buffer from the bound to the real length; total_out is read before the stream is
    // torn down.
    out.resize(stream.total_out);
    deflateEnd(&stream);
    // Tested only after deflateEnd, so the stream's memory is released before the exception
    // leaves.
    if (result != Z_STREAM_END) {
        throw std::runtime_error("deflate failed");
    }
    return out;
}

std::uint32_t ZipCrc32(std::string_view data) {
    return static_cast<std::uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

ZipTestWriter& ZipTestWriter::AddFile(std::string name, std::string data, ZipMethod method) {
    ZipTestEntry entry;
    entry.name = std::move(name);
    entry.data = std::move(data);
    entry.method = method;
    return Add(std::move(entry));
}

ZipTestWriter& ZipTestWriter::AddDirectory(std::string name) {
    ZipTestEntry entry;
    entry.name = std::move(name);
    entry.directory = true;
    entry.method = ZipMethod::Stored;
    return Add(std::move(entry));
}

// Stores entries without checking them, so duplicate or malformed names are kept and written in
// the order added. Returning the writer allows calls to be chained.
ZipTestWriter& ZipTestWriter::Add(ZipTestEntry entry) {
    entries_.push_back(std::move(entry));
    return *this;
}

ZipTestWriter& ZipTestWriter::SetComment(std::string comment) {
    comment_ = std::move(comment);
    return *this;
}

// Replaces the whole set: a field left empty here goes back to its computed value, even if an
// earlier call had set it.
ZipTestWriter& ZipTestWriter::SetEndOverrides(ZipEndOverrides overrides) {
    overrides_ = overrides;
    return *this;
}

// Changes nothing in the writer, so it can be called again after more entries are added. For one
// stored file "a" holding "xyz", the 30-byte fixed header plus the name puts the data at 31 and
// the directory at 34; the 46-byte central header plus the name puts the end record at 81.
std::string ZipTestWriter::Build(ZipLayout* layout) const {
    std::string out;
    std::string directory;
    ZipLayout positions;
    for (const ZipTestEntry& entry : entries_) {
        const Encoded encoded = Encode(entry);
        sequence::ZipEntry fields;
        fields.name = entry.name;
        fields.hostSystem = entry.hostSystem;
        fields.flags = encoded.flags;
        fields.method = encoded.method;
        fields.dosTime = entry.dosTime;
        fields.dosDate = entry.dosDate;
        fields.crc32 = encoded.crc;
        fields.compressedSize = encoded.compressedSize;
        fields.uncompressedSize = encoded.uncompressedSize;
        fields.externalAttributes = encoded.externalAttributes;
        fields.localHeaderOffset = static_cast<std::uint32_t>(out.size());
        positions.localHeaderOffsets.push_back(out.size());

        // With a data descriptor the local header leaves CRC-32 and sizes 0.
        sequence::ZipEntry local = fields;
        local.name = entry.localName ? *entry.localName : entry.name;
        if (entry.dataDescriptor) {
            local.crc32 = local.compressedSize = local.uncompressedSize = 0;
        }
        out += sequence::LocalHeaderBytes(local, entry.extra);
        positions.dataOffsets.push_back(out.size());
        out += encoded.bytes;
        if (entry.dataDescriptor) {
            if (entry.descriptorSignature) {
                sequence::Append32(out, sequence::kDataDescriptorSignature);
            }
            // The descriptor repeats the same values as the central header, overrides included, so
            // the two agree even in a deliberately wrong archive.
            sequence::Append32(out, encoded.crc);
            sequence::Append32(out, encoded.compressedSize);
            sequence::Append32(out, encoded.uncompressedSize);
        }
        // Uses `fields`, not `local`: the central header keeps the real name, CRC-32 and sizes
        // when the local one has a different name or zeros.
        directory += sequence::CentralHeaderBytes(fields, entry.extra, entry.comment);
    }
    positions.centralDirectoryOffset = out.size();
    // Must be taken before the directory is appended, since it marks where the directory starts.
    const auto directoryOffset = static_cast<std::uint32_t>(out.size());
    out += directory;
    positions.endRecordOffset = out.size();
    const auto count = static_cast<std::uint16_t>(entries_.size());
    sequence::EndRecordFields end;
    end.diskNumber = overrides_.diskNumber.value_or(0);
    end.directoryDisk = overrides_.directoryDisk.value_or(0);
    end.entriesOnDisk = overrides_.entriesOnDisk.value_or(count);
    end.entryCount = overrides_.entryCount.value_or(count);
    end.directorySize =
        overrides_.directorySize.value_or(static_cast<std::uint32_t>(directory.size()));
    end.directoryOffset = overrides_.directoryOffset.value_or(directoryOffset);
    end.commentLength =
        overrides_.commentLength.value_or(static_cast<std::uint16_t>(comment_.size()));
    out += sequence::EndRecordBytes(end, comment_);
    // Filled only at the end, so an exception during the build leaves the caller's layout as it
    // was.
    if (layout != nullptr) {
        *layout = positions;
    }
    return out;
}

}  // namespace arvendel::testsupport
