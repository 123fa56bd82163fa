// The archive reader of the installation: the end record, the whole central
// directory, and each entry's data through its local header, streamed in
// blocks. Every offset and size is checked against the file before it is
// used, so a damaged or hostile archive is a PackageError, never a read
// outside the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "byte_source.h"
#include "zip_end_record.h"
#include "zip_entry.h"

namespace arvendel::sequence {

// The uncompressed data of one entry, block by block.
class EntryDataReader {
  public:
    virtual ~EntryDataReader() = default;
    // Fills `buffer` with up to `capacity` bytes and returns how many. Only the
    // last block is shorter than `capacity` (possibly empty). When it has been
    // produced, the size and the CRC-32 have been checked against the central
    // directory: a mismatch, corrupt data or too much data is a PackageError.
    virtual std::size_t ReadBlock(char* buffer, std::size_t capacity) = 0;
};

class ZipArchive {
  public:
    // Reads the central directory located by `endRecord`; `source` must
    // outlive the archive.
    ZipArchive(ByteSource& source, const EndRecord& endRecord);

    std::size_t EntryCount() const { return entries_.size(); }
    const ZipEntry& Entry(std::size_t index) const { return entries_.at(index); }

    // Starts reading an entry's data: checks its local header, encryption and
    // method (stored or deflated), and that its sizes are possible.
    std::unique_ptr<EntryDataReader> OpenEntryData(std::size_t index);

  private:
    ByteSource& source_;
    std::uint64_t centralDirectoryOffset_;
    std::vector<ZipEntry> entries_;
};

}  // namespace arvendel::sequence
