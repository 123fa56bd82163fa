// Fuzz target: the archive reader on any file. Locating the end record,
// reading the central directory, converting and splitting each entry name,
// and streaming each entry's data must end in data or in a PackageError,
// never in a crash, another exception, a read outside the file or an
// allocation that follows a declared size rather than the file's size. Each
// entry's data must come in blocks of the promised shape and never exceed
// the declared size; the signature in the comment is parsed and checked too.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "entry_name_encoding.h"
#include "entry_path.h"
#include "fuzz_check.h"
#include "package_error.h"
#include "package_signature.h"
#include "zip_end_record.h"
#include "zip_reader.h"

namespace {

using namespace arvendel::sequence;

// The public half of the test key that signed the "signed" seed (make_seeds.py).
constexpr std::string_view kKey =
    "03a107bff3ce10be1d70dd18e74bc09967e4d6309ba50d5f1ddc8664125531b8";

void CheckName(const ZipEntry& entry) {
    try {
        const std::string name = NativeEntryName(entry.name, (entry.flags & kFlagUtf8Name) != 0);
        const EntryPath path = RelativeEntryPath(name);
        for (const std::string& component : path.components) {
            // Nothing that could lead anywhere but one folder further down.
            FUZZ_CHECK(!component.empty());
            FUZZ_CHECK(component != "." && component != "..");
            FUZZ_CHECK(component.find_first_of(std::string_view("/\\\0", 3)) == std::string::npos);
        }
        const std::string target = TargetPath("/program/", path, '/');
        FUZZ_CHECK(target.starts_with("/program"));
    } catch (const PackageError&) {
    }
}

// Reads one entry's data with blocks of `capacity` bytes.
void ReadEntry(ZipArchive& archive, std::size_t index, std::size_t capacity) {
    const std::uint64_t declared = archive.Entry(index).uncompressedSize;
    std::vector<char> buffer(capacity);
    try {
        std::unique_ptr<EntryDataReader> reader = archive.OpenEntryData(index);
        std::uint64_t produced = 0;
        for (std::uint64_t blocks = 0;; ++blocks) {
            // A reader that keeps producing full blocks past its size hangs
            // the installation.
            FUZZ_CHECK(blocks <= declared / capacity + 1);
            const std::size_t count = reader->ReadBlock(buffer.data(), capacity);
            FUZZ_CHECK(count <= capacity);
            produced += count;
            FUZZ_CHECK(produced <= declared);
            if (count < capacity) {
                // Complete: exactly the declared size.
                FUZZ_CHECK(produced == declared);
                break;
            }
        }
    } catch (const PackageError&) {
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemorySource source(std::string_view(reinterpret_cast<const char*>(data), size));
    try {
        const EndRecord endRecord = FindEndRecord(source);
        FUZZ_CHECK(endRecord.offset + kEndRecordSize <= size);
        FUZZ_CHECK(endRecord.commentOffset + endRecord.comment.size() == size);

        try {
            VerifyPackageSignature(source, endRecord, kKey);
        } catch (const PackageError&) {
        }

        ZipArchive archive(source, endRecord);
        FUZZ_CHECK(archive.EntryCount() == endRecord.entryCount);
        for (std::size_t index = 0; index < archive.EntryCount(); ++index) {
            CheckName(archive.Entry(index));
            // The installation's block size, and for small entries small odd
            // ones, for the block boundaries.
            const bool small = archive.Entry(index).uncompressedSize <= 65536;
            ReadEntry(archive, index, small && index % 2 == 1 ? 1 + index % 97 : 65535);
        }
    } catch (const PackageError&) {
    }
    return 0;
}
