// A small ZIP archive writer for tests: well-formed archives of stored and
// deflated entries, and every knob needed to write deliberately broken ones.
// Its records are the archive writer's (zip_writer.h); what it adds are the
// knobs. It writes in memory; tests save the bytes where they need them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arvendel::testsupport {

enum class ZipMethod : std::uint16_t { Stored = 0, Deflated = 8 };

struct ZipTestEntry {
    std::string name;
    std::string data;
    ZipMethod method = ZipMethod::Deflated;
    // Written as the method field instead of `method` (the data is still
    // encoded by `method`): an unsupported method.
    std::optional<std::uint16_t> methodField;
    // A folder entry: no data, the MS-DOS directory attribute, a name that
    // should end in '/'.
    bool directory = false;
    // The high byte of "version made by": 0 MS-DOS, 3 Unix.
    std::uint8_t hostSystem = 0;
    // Defaults: 0x10 for a folder, 0x20 (archive) for a file.
    std::optional<std::uint32_t> externalAttributes;
    std::uint16_t flags = 0;
    std::uint16_t dosTime = 0x6000;  // 12:00:00
    std::uint16_t dosDate = 0x5A21;  // 2025-01-01
    // Sizes and CRC-32 in the local header come after the data.
    bool dataDescriptor = false;
    bool descriptorSignature = true;
    // Replace what the writer computes, in both headers and the descriptor.
    std::optional<std::uint32_t> crc32;
    std::optional<std::uint32_t> compressedSize;
    std::optional<std::uint32_t> uncompressedSize;
    // The entry's data bytes as written, instead of encoding `data`.
    std::optional<std::string> rawData;
    // A different name in the local header only.
    std::optional<std::string> localName;
    std::string extra;
    std::string comment;
};

struct ZipEndOverrides {
    std::optional<std::uint16_t> diskNumber = std::nullopt;
    std::optional<std::uint16_t> directoryDisk = std::nullopt;
    std::optional<std::uint16_t> entriesOnDisk = std::nullopt;
    std::optional<std::uint16_t> entryCount = std::nullopt;
    std::optional<std::uint32_t> directorySize = std::nullopt;
    std::optional<std::uint32_t> directoryOffset = std::nullopt;
    std::optional<std::uint16_t> commentLength = std::nullopt;
};

// Where the parts of a written archive lie, for tests that change bytes.
struct ZipLayout {
    std::vector<std::uint64_t> localHeaderOffsets;
    std::vector<std::uint64_t> dataOffsets;
    std::uint64_t centralDirectoryOffset = 0;
    std::uint64_t endRecordOffset = 0;
};

class ZipTestWriter {
  public:
    // A regular file entry.
    ZipTestWriter& AddFile(std::string name, std::string data,
                           ZipMethod method = ZipMethod::Deflated);
    // A folder entry (the name as given; end it in '/').
    ZipTestWriter& AddDirectory(std::string name);
    ZipTestWriter& Add(ZipTestEntry entry);
    ZipTestWriter& SetComment(std::string comment);
    ZipTestWriter& SetEndOverrides(ZipEndOverrides overrides);

    // The archive's bytes; `layout`, when given, receives where its parts lie.
    std::string Build(ZipLayout* layout = nullptr) const;

  private:
    std::vector<ZipTestEntry> entries_;
    std::string comment_;
    ZipEndOverrides overrides_;
};

// Raw deflate (no zlib header) of `data`, at the given level.
std::string RawDeflate(std::string_view data, int level = 6);
// CRC-32 as ZIP stores it.
std::uint32_t ZipCrc32(std::string_view data);

}  // namespace arvendel::testsupport
