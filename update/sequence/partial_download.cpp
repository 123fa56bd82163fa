/*
 * Carries an interrupted package download from one run to the next by moving it between two names
 * and judging it by its size and saved state. TakeUpPartialDownload belongs before the request,
 * RecordDownloadStart once a header is in, and SettleDownload after the last answer. The state
 * file links the three: without one, a package at its own name is left alone and counts as
 * complete. A move that throws ends in discarding package, partial and state together.
 */
#include "partial_download.h"

#include <memory>

#include "download_state.h"
#include "download_package.h"
#include "file_layer.h"
#include "package_file.h"

namespace arvendel::sequence {

namespace {

// The file's size, opened with the package's checks; nullopt when it is
// missing or unusable.
std::optional<std::uint64_t> PackageSize(const std::string& path) {
    try {
        // An empty file gives 0, which is not nullopt, so callers test for it separately.
        return OpenPackageFile(path)->Size();
    } catch (...) {
        return std::nullopt;
    }
}

// The 2xx range takes in 206, the answer to a continued download, while a 404 page that arrives in
// full does not count.
bool Arrived(const transfer::DownloadResult& last) {
    return last.end == transfer::TransferEnd::Complete && last.status && *last.status >= 200 &&
           *last.status < 300;
}

}  // namespace

PartialDownloadPaths PartialDownloadPathsIn(const std::string& temporaryFolder) {
    return {temporaryFolder + kPackageFileName, temporaryFolder + kPartialPackageFileName,
            temporaryFolder + kDownloadStateFileName};
}

void DiscardPartialDownload(const PartialDownloadPaths& paths) {
    RemovePackageFile(paths.package);
    RemovePackageFile(paths.partial);
    RemovePackageFile(paths.state);
}

std::optional<Continuation> TakeUpPartialDownload(const PartialDownloadPaths& paths,
                                                  const std::string& address) {
    const std::optional<DownloadState> state = ReadDownloadState(paths.state);
    if (!state) {
        // No usable state: a partial package set aside cannot be continued;
        // a package in place is a complete one, as always.
        RemovePackageFile(paths.partial);
        RemovePackageFile(paths.state);
        return std::nullopt;
    }
    if (ExaminePath(paths.partial) == PathKind::File) {
        try {
            // The set-aside copy wins over a file in place, which must go first because MovePath
            // refuses an existing target.
            RemovePackageFile(paths.package);
            MovePath(paths.partial, paths.package);
        } catch (...) {
            DiscardPartialDownload(paths);
            return std::nullopt;
        }
    }
    const std::optional<std::uint64_t> size = PackageSize(paths.package);
    const transfer::BodyValidator& validator = state->validator;
    // With 500 of 1000 bytes on disk the download goes on from 500; at 1000 nothing is left to ask
    // for. An unknown complete length passes.
    if (!size || *size == 0 || validator.Empty() || state->address != address ||
        (validator.completeLength && *size >= *validator.completeLength)) {
        DiscardPartialDownload(paths);
        return std::nullopt;
    }
    return Continuation{*size, validator};
}

void RecordDownloadStart(const PartialDownloadPaths& paths, const std::string& address,
                         const transfer::DownloadResult& answer) {
    DownloadState state{address, answer.head.validator};
    state.validator.completeLength = answer.head.completeLength;
    if (!WriteDownloadState(paths.state, state)) {
        // An older state must not speak for these bytes.
        RemovePackageFile(paths.state);
    }
}

DownloadEnd SettleDownload(const PartialDownloadPaths& paths,
                           const transfer::DownloadResult& last) {
    const std::optional<DownloadState> state = ReadDownloadState(paths.state);
    if (!state) {
        return DownloadEnd::Untouched;
    }
    const std::optional<std::uint64_t> size = PackageSize(paths.package);
    const std::optional<std::uint64_t>& length = state->validator.completeLength;
    // Without an announced length, a complete 2xx answer is enough. With 1000 announced and 600 on
    // disk, control falls through and the 600 bytes are set aside.
    if (Arrived(last) && size && (!length || *size == *length)) {
        // Removing the state is what marks the package as complete for the next start.
        RemovePackageFile(paths.state);
        return DownloadEnd::Whole;
    }
    if (!size || *size == 0 || state->validator.Empty() || (length && *size >= *length)) {
        // Nothing to go on with, or more than the whole: never installed.
        DiscardPartialDownload(paths);
        return DownloadEnd::Discarded;
    }
    try {
        RemovePackageFile(paths.partial);
        MovePath(paths.package, paths.partial);
    } catch (...) {
        DiscardPartialDownload(paths);
        return DownloadEnd::Discarded;
    }
    return DownloadEnd::KeptPartial;
}

}  // namespace arvendel::sequence
