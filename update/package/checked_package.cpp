/*
 * Opens a package by running its checks in a fixed order, each throwing PackageError on refusal,
 * and hands out the archive after the last one has passed. The release that the signature check
 * returns is what the release rules judge. For a package of which just the end was fetched,
 * PackageTail maps package offsets onto the bytes held, and ReadPackageDirectory reads the
 * directory through it without a signature check.
 */
#include "checked_package.h"

#include <cstring>
#include <utility>

#include "package_signature.h"

namespace arvendel::sequence {

namespace {

std::string RefusalText(ReleaseRefusal refusal, const ReleaseNumber& release,
                        const ReleaseNumber& rule) {
    const std::string held = "the package holds release " + FormatRelease(release);
    if (refusal == ReleaseRefusal::Older) {
        return held + ", older than the installed " + FormatRelease(rule);
    }
    return held + ", which the user stepped back from";
}

}  // namespace

ReleaseRefused::ReleaseRefused(ReleaseRefusal refusal, const ReleaseNumber& release,
                               const ReleaseNumber& rule)
    : PackageError(RefusalText(refusal, release, rule)),
      refusal_(refusal),
      release_(release),
      rule_(rule) {}

// A release equal to the installed one passes, unless it was declined. One that is both older and
// declined is reported as Older, since that rule is tested first.
void CheckRelease(const ReleaseNumber& release, const ReleaseRules& rules) {
    if (rules.installed && release < *rules.installed) {
        throw ReleaseRefused(ReleaseRefusal::Older, release, *rules.installed);
    }
    if (rules.declined && release == *rules.declined) {
        throw ReleaseRefused(ReleaseRefusal::SteppedBack, release, *rules.declined);
    }
}

CheckedPackage OpenCheckedPackage(ByteSource& source, std::string_view packageKey,
                                  const ReleaseRules& rules, PackageCheck* running) {
    PackageCheck unused;
    PackageCheck& check = running != nullptr ? *running : unused;
    // The step is recorded before it starts, so that when it throws, the caller's variable still
    // names it.
    check = PackageCheck::EndRecord;
    EndRecord endRecord = FindEndRecord(source);
    check = PackageCheck::Signature;
    const ReleaseNumber release = VerifyPackageSignature(source, endRecord, packageKey);
    check = PackageCheck::Release;
    CheckRelease(release, rules);
    check = PackageCheck::CentralDirectory;
    ZipArchive archive(source, endRecord);
    return CheckedPackage{std::move(endRecord), release, std::move(archive)};
}

PackageTail::PackageTail(std::string bytes, std::uint64_t packageSize)
    : bytes_(std::move(bytes)), packageSize_(packageSize) {
    // Without this check Offset() would wrap below zero to a huge number.
    if (bytes_.size() > packageSize_) {
        throw PackageError("the package's end is longer than the package");
    }
}

void PackageTail::ReadAt(std::uint64_t offset, void* buffer, std::size_t size) {
    if (offset < Offset()) {
        throw PackageError("read before the fetched end of the package");
    }
    // Package offsets are shifted to offsets in the tail: with 1000 bytes in the package and 100
    // held, Offset() is 900 and a read at 950 starts at byte 50. MemorySource refuses a read past
    // the end.
    MemorySource(bytes_).ReadAt(offset - Offset(), buffer, size);
}

PackageDirectory ReadPackageDirectory(ByteSource& source) {
    PackageDirectory directory;
    directory.endRecord = FindEndRecord(source);
    const ZipArchive archive(source, directory.endRecord);
    directory.entries.reserve(archive.EntryCount());
    for (std::size_t index = 0; index < archive.EntryCount(); ++index) {
        // The entries are copied, because the archive ends with this function.
        directory.entries.push_back(archive.Entry(index));
    }
    return directory;
}

}  // namespace arvendel::sequence
