// The delta update: from the end of the package (end record, central
// directory) and its signed entry list, only the entries that differ from the
// installed files are fetched, by single byte ranges, each checked against its
// digest in the list, kept beside the package, staged and committed all or
// nothing. Whenever the delta cannot be had or is not worth it, the caller
// takes the whole download instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "download_package.h"
#include "entry_list.h"
#include "file_layer.h"
#include "range_plan.h"
#include "release_number.h"
#include "run_update.h"
#include "sha256.h"
#include "update_job.h"
#include "zip_end_record.h"
#include "zip_reader.h"

namespace arvendel::sequence {

// Finding and checking the signed entry list of a package.
class EntryListReader {
  public:
    virtual ~EntryListReader() = default;
    // The index of the list's entry in the central directory; nullopt when
    // the package has none.
    virtual std::optional<std::size_t> FindList(const ZipArchive& archive) = 0;
    // The list held by entry `index` of `archive`, read from `package`
    // (which holds at least that entry's span), with its signature checked
    // against `packageKey`; nullopt for a list of a later form, which this
    // Update does not read. PackageError when it is no list or its signature
    // fails.
    virtual std::optional<EntryList> CheckList(ByteSource& package, ZipArchive& archive, std::size_t index,
                                std::string_view packageKey) = 0;
};

// What a request for bytes of the package brought.
struct FetchAnswer {
    enum class Kind {
        // The bytes asked for (a 206 for exactly them).
        Bytes,
        // The server sent the whole package (a 200): it now lies at the job's
        // package path, as after the whole download.
        WholePackage,
        // Anything else: a network failure, an error status, a 206 for other
        // bytes. For the first request, that answer is the whole download's.
        Failed,
        // The bytes came, but not in a way the delta can build on (a 206
        // without the package's length or a validator): the whole download.
        Unusable,
    };
    Kind kind = Kind::Failed;
    std::string bytes;
    // The package's size as the answer gave it.
    std::uint64_t packageSize = 0;
    // What the whole download's step would tell of this answer (WholePackage,
    // and Failed for the first request).
    DownloadOutcome outcome;
};

// The requests of a delta update.
class PackageFetcher {
  public:
    virtual ~PackageFetcher() = default;
    // The last `length` bytes of the package (all of a shorter one). The
    // first request of the run: a server that ignores ranges answers it with
    // the whole package, which then is the whole download.
    virtual FetchAnswer FetchEnd(std::uint64_t length) = 0;
    // The bytes of `span`, only when the package is still the one the first
    // answer came from. `fetchedBefore` bytes of `bytesNeeded` have come
    // already: the progress goes on from there.
    virtual FetchAnswer FetchSpan(const ByteSpan& span, std::uint64_t fetchedBefore,
                                  std::uint64_t bytesNeeded) = 0;
};

// The end of the package asked for first: the largest end record with its
// comment, and with it, for most packages, the central directory.
inline constexpr std::uint64_t kEndFetchSize = kEndRecordSize + 0xFFFF;

// The folder in the temporary folder that keeps fetched, checked entries
// across runs, each named by its SHA-256 in hex.
inline constexpr const char* kFetchedEntriesName = "Arvendel.fetched";

enum class DeltaEnd {
    // Installed and committed.
    Installed,
    // Refused or failed for good: the failure is shown, nothing changed.
    Failed,
    // The first answer was the whole download's (the whole package, or a
    // failure): go on as after the whole download.
    Downloaded,
    // No delta: fetch the whole package.
    WholeDownload,
};

struct DeltaOutcome {
    DeltaEnd end = DeltaEnd::WholeDownload;
    // Failed: why.
    window::FailureReason reason;
    // Downloaded: what the whole download tells.
    DownloadOutcome download;
    // What the delta cost and why it ended so, for the log.
    std::uint64_t bytesFetched = 0;
    std::string note;
};

// The entries of `list` whose installed file in `programFolder` differs from
// the listed size and digest or is missing (folders excluded), as indices
// into list.entries.
std::vector<std::size_t> ChangedEntries(const std::string& programFolder,
                                        const EntryList& list);

// Removes the entries that a delta cut off earlier kept: once the whole
// package is installed they are of no use.
void DiscardFetchedEntries(const std::string& temporaryFolder);

// The delta update of job->programFolder. Shows the steps, the failure and
// the progress of the bytes fetched out of those needed.
DeltaOutcome RunDeltaUpdate(UpdateJob* job, const UpdateEnvironment& environment,
                            PackageFetcher& fetcher, EntryListReader& listReader);

}  // namespace arvendel::sequence
