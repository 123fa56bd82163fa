// A package opened and checked the one way the installation, the signing
// tool's verify and the partial download all take it: the end record, the
// whole-file signature, the release, then the central directory.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "byte_source.h"
#include "package_error.h"
#include "release_number.h"
#include "zip_end_record.h"
#include "zip_entry.h"
#include "zip_reader.h"

namespace arvendel::sequence {

// What the installed program lets in: no release older than the one
// installed, and not the one the user stepped back from. Empty rules let
// every release in.
struct ReleaseRules {
    std::optional<ReleaseNumber> installed;
    std::optional<ReleaseNumber> declined;
};

enum class ReleaseRefusal { Older, SteppedBack };

// A release the rules refuse. Its text says why ("the package holds release
// 1.0.0.0, older than the installed 2.0.0.0").
class ReleaseRefused : public PackageError {
  public:
    ReleaseRefused(ReleaseRefusal refusal, const ReleaseNumber& release,
                   const ReleaseNumber& rule);

    ReleaseRefusal Refusal() const { return refusal_; }
    const ReleaseNumber& Release() const { return release_; }
    // The release of the rule that refused it: the installed one (Older),
    // the one stepped back from (SteppedBack).
    const ReleaseNumber& Rule() const { return rule_; }

  private:
    ReleaseRefusal refusal_;
    ReleaseNumber release_;
    ReleaseNumber rule_;
};

// ReleaseRefused when `rules` refuse `release`.
void CheckRelease(const ReleaseNumber& release, const ReleaseRules& rules);

// The checks in the order they run; a caller tells failures apart by the one
// that was running.
enum class PackageCheck { EndRecord, Signature, Release, CentralDirectory };

struct CheckedPackage {
    EndRecord endRecord;
    ReleaseNumber release;  // as the signature vouches for it
    ZipArchive archive;     // reads from the source the package was checked in
};

// Opens and checks the package in `source`: its end record, its signature
// against `packageKey` (64 hex digits), its release against `rules`, its
// whole central directory. `running`, when given, names the check under way
// at every moment, so that it still names the one that failed. PackageError,
// with the text of the check that refused it (ReleaseRefused for the
// release). `source` must outlive the result.
CheckedPackage OpenCheckedPackage(ByteSource& source, std::string_view packageKey,
                                  const ReleaseRules& rules = {},
                                  PackageCheck* running = nullptr);

// The end of a package fetched on its own (a range request): reads of the
// package's bytes from Offset() on, in a package of `packageSize` bytes. A
// read before Offset() is a PackageError; so the end record and the central
// directory read from it exactly as from the whole package, when it holds
// the central directory and the last kEndRecordSearchSize bytes (or the whole
// package, when that is shorter), where the end record is looked for.
class PackageTail : public ByteSource {
  public:
    // `bytes` are the package's last bytes: offset = packageSize - bytes.size().
    PackageTail(std::string bytes, std::uint64_t packageSize);

    std::uint64_t Size() const override { return packageSize_; }
    void ReadAt(std::uint64_t offset, void* buffer, std::size_t size) override;
    std::uint64_t Offset() const { return packageSize_ - bytes_.size(); }

  private:
    std::string bytes_;
    std::uint64_t packageSize_;
};

// The end record and every entry of the central directory (name, local
// header offset, sizes, method, ...), without any signature check: for a
// source that holds only the package's end, where the whole-file signature
// cannot be checked. PackageError as OpenCheckedPackage gives for these two
// checks, or when the central directory begins before what `source` holds.
struct PackageDirectory {
    EndRecord endRecord;
    std::vector<ZipEntry> entries;
};
PackageDirectory ReadPackageDirectory(ByteSource& source);

}  // namespace arvendel::sequence
