// The archive writer of the publisher's tool, the counterpart of the reader:
// entries one after another, each file's data deflated or stored, then the
// central directory and the end record. It writes only what the reader takes:
// no ZIP64 extensions, no data descriptors, no encryption.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "random_access_file.h"
#include "zip_entry.h"

namespace arvendel::sequence {

// The records as stored, for the writer and for tests that need records no
// sound archive holds. Each is the record's fixed part, then its variable
// fields; "version needed" is 2.0, "version made by" 2.0 on
// `entry.hostSystem`.
std::string LocalHeaderBytes(const ZipEntry& entry, std::string_view extra = {});
std::string CentralHeaderBytes(const ZipEntry& entry, std::string_view extra = {},
                               std::string_view comment = {});

struct EndRecordFields {
    std::uint16_t diskNumber = 0;
    std::uint16_t directoryDisk = 0;
    std::uint16_t entriesOnDisk = 0;
    std::uint16_t entryCount = 0;
    std::uint32_t directorySize = 0;
    std::uint32_t directoryOffset = 0;
    std::uint16_t commentLength = 0;  // as stored; followed by `comment` whatever it says
};
std::string EndRecordBytes(const EndRecordFields& fields, std::string_view comment = {});

// A local date and time, as the calendar shows it.
struct CivilTime {
    int year = 1980;
    int month = 1;  // 1 to 12
    int day = 1;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

struct DosDateTime {
    std::uint16_t date = 0;
    std::uint16_t time = 0;
};

// The MS-DOS form: seconds rounded down to even; a time before 1980 becomes
// the first moment of 1980, one after 2107 the last of 2107, since the form
// holds nothing outside.
DosDateTime ToDosDateTime(const CivilTime& local);

// What an entry says besides its data.
struct ZipItem {
    std::string name;  // as stored; a folder's ends in '/'
    bool utf8Name = false;
    DosDateTime modified;
    std::uint8_t hostSystem = kHostMsDos;
    std::uint32_t externalAttributes = 0;
};

class ZipWriter {
  public:
    // Writes a new archive into `output`, which must be empty and outlive
    // the writer. The writer keeps its own position; it writes every byte
    // once in order, except that it rewrites a local header once the entry's
    // sizes are known and cuts back data it stores instead of deflating.
    explicit ZipWriter(RandomAccessFile& output) : output_(output) {}

    void AddFolder(const ZipItem& item);
    // The file's data read from `data`, deflated at the best compression, or
    // stored when deflating does not make it smaller. PackageError when the
    // data cannot be read or would need ZIP64 extensions.
    void AddFile(const ZipItem& item, ByteSource& data);
    // The central directory and the end record with `comment`; nothing may
    // be added after it. PackageError when the archive would need ZIP64.
    void Finish(std::string_view comment = {});

    const std::vector<ZipEntry>& Entries() const { return entries_; }

  private:
    ZipEntry StartEntry(const ZipItem& item);
    void Append(std::string_view bytes);
    // Deflates `data` after the local header; false, with nothing written,
    // when the result would not be smaller than the data.
    bool Deflate(ByteSource& data, ZipEntry& entry);
    void Store(ByteSource& data, ZipEntry& entry);

    RandomAccessFile& output_;
    std::uint64_t position_ = 0;
    std::vector<ZipEntry> entries_;
    bool finished_ = false;
};

}  // namespace arvendel::sequence
