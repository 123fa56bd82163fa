/*
 * Updates an installed program by fetching byte ranges of the new package and installing the
 * entries whose content differs from what is on disk. `RunDeltaUpdate` makes one `DeltaRun`, whose
 * `Run` gets the package's end, the central directory and the entry list, checks the list,
 * compares it with the installed files, fetches what is needed and hands over to `Install`.
 * Checked entries wait in a folder under names made from their digests, so they outlast a failed
 * run and a later one can use them. The list must pass its check before the program folder is
 * touched, and an interrupted commit is mended before files are compared. Deep steps end the run
 * by throwing one of three private structs or a `PackageError`, which `Run` turns into a
 * `DeltaOutcome`.
 */
#include "delta_update.h"

#include <algorithm>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checked_package.h"
#include "entry_name_encoding.h"
#include "entry_path.h"
#include "fetched_bytes.h"
#include "folder_commit.h"
#include "hex_text.h"
#include "package_error.h"
#include "package_staging.h"
#include "release_record.h"
#include "zip_end_record.h"

namespace arvendel::sequence {

namespace {

// Does nothing when the job has no status text, so callers need no check of their own.
void ShowText(const UpdateJob& job, window::UpdateStep step) {
    if (job.statusText != nullptr) {
        job.statusText->Show(step);
    }
}

// The delta cannot be had: the whole download instead, for this reason.
struct NoDelta {
    // Becomes the outcome's note; the run then ends as `WholeDownload`, not as a failure.
    std::string why;
};

// A refusal for good, with the reason to show.
struct Refused {
    window::FailureReason reason;
};

// Throws `Refused`, which is not a `PackageError`, so it passes through the `PackageError`
// handlers around its callers and reaches `Run` with its cause intact.
[[noreturn]] void Refuse(window::FailureCause cause, std::string detail, std::string file = {}) {
    window::FailureReason reason;
    reason.cause = cause;
    reason.detail = std::move(detail);
    reason.file = std::move(file);
    throw Refused{std::move(reason)};
}

std::string NativeName(const ListedEntry& entry) {
    return NativeEntryName(entry.name, entry.utf8Name);
}

EntryMetadata MetadataOf(const ListedEntry& entry) {
    return EntryMetadata{entry.dosDate, entry.dosTime, entry.externalAttributes, entry.hostSystem};
}

// The size and SHA-256 of the file at `path`; nullopt when it cannot be read.
std::optional<std::pair<std::uint64_t, Sha256Digest>> FileDigest(const std::string& path) {
    // Hashes and counts block by block, so the file is never held whole. A read that fails part
    // way gives nullopt, and the partial digest is dropped.
    Sha256 digest;
    std::uint64_t size = 0;
    if (!ReadFileBlocks(path, [&](const char* data, std::size_t count) {
            digest.Add(data, count);
            size += count;
        })) {
        return std::nullopt;
    }
    return std::make_pair(size, digest.Finish());
}

// A failure to write, which says nothing of the package: the file layer's
// texts name the target first.
bool IsWriteFailure(const PackageError& error) {
    // Two ways to qualify: a kind other than `Other` and `DamagedPackage`, or a text that starts
    // with "cannot ". `rfind` with position 0 tests the prefix alone, so "cannot write x" matches
    // and "data cannot be read" does not. The wording of those messages therefore decides which
    // cause the user is shown.
    return (error.Kind() != FailureKind::Other && error.Kind() != FailureKind::DamagedPackage) ||
           std::string_view(error.what()).rfind("cannot ", 0) == 0;
}

// Nullopt never matches, so a missing or unreadable file counts as different. The size is compared
// before the digest.
bool Matches(const std::optional<std::pair<std::uint64_t, Sha256Digest>>& found,
             const ListedEntry& entry) {
    return found && found->first == entry.size && found->second == entry.digest;
}

// The switch has no default, which lets a compiler point out a kind added later; the return after
// it covers a value outside the enumerators. `Install` does not use this mapping for `Other`,
// which it reports as `WriteFailed`.
window::FailureCause CauseOfKind(FailureKind kind) {
    switch (kind) {
        case FailureKind::DamagedPackage: return window::FailureCause::DamagedPackage;
        case FailureKind::FileInUse: return window::FailureCause::FileInUse;
        case FailureKind::AccessDenied: return window::FailureCause::AccessDenied;
        case FailureKind::DiskFull: return window::FailureCause::DiskFull;
        case FailureKind::WrongKind: return window::FailureCause::WriteFailed;
        case FailureKind::NoBackup: return window::FailureCause::NoBackup;
        case FailureKind::Other: return window::FailureCause::Other;
    }
    return window::FailureCause::Other;
}

// One run of the delta update.
class DeltaRun {
  public:
    // Good for one `Run`, since that moves `outcome_` out. The kept folder's path is a plain
    // joining of two strings with no separator put between them, and `DiscardFetchedEntries` must
    // build it the same way to remove the same folder.
    DeltaRun(UpdateJob& job, const UpdateEnvironment& environment, PackageFetcher& fetcher,
             EntryListReader& listReader)
        : job_(job),
          environment_(environment),
          fetcher_(fetcher),
          listReader_(listReader),
          keptFolder_(environment.temporaryFolder + kFetchedEntriesName) {}

    DeltaOutcome Run();

  private:
    // Adds the bytes of `span`, fetched as a range of their own.
    void FetchInto(FetchedBytes& bytes, const ByteSpan& span, std::uint64_t fetchedBefore,
                   std::uint64_t bytesNeeded);
    // The name comes from the digest in the list, not from the entry's name. Entries of equal
    // content share one file, and an entry whose content changes in a later release looks for a
    // different file.
    std::string KeptPath(const ListedEntry& entry) const {
        return keptFolder_ + kPathSeparator + FormatHex(entry.digest);
    }
    // Inflates entry `index` of the archive, checks it against `listed` and
    // keeps it among the fetched entries.
    void CheckAndKeep(ZipArchive& archive, std::size_t index, const ListedEntry& listed);
    // Every index in `changed` must have its checked file at `KeptPath` before this is called.
    void Install(const EntryList& list, const std::vector<std::size_t>& changed,
                 const ReleaseRecord& record);

    // The references are borrowed from the caller and must stay valid for the whole run.
    UpdateJob& job_;
    const UpdateEnvironment& environment_;
    PackageFetcher& fetcher_;
    EntryListReader& listReader_;
    const std::string keptFolder_;
    // Filled in step by step, so byte counts gathered before a failure are still reported with it.
    DeltaOutcome outcome_;
};

// Thrown when a range request is answered with the whole package. It carries nothing, because
// `FetchInto` has already put the answer into `outcome_.download`.
struct WholePackageArrived {};

// Either adds exactly `span.Length()` bytes or throws. `fetchedBefore` and `bytesNeeded` go to the
// fetcher unchanged; calls made before a range plan exists pass 0 for both.
void DeltaRun::FetchInto(FetchedBytes& bytes, const ByteSpan& span, std::uint64_t fetchedBefore,
                         std::uint64_t bytesNeeded) {
    FetchAnswer answer = fetcher_.FetchSpan(span, fetchedBefore, bytesNeeded);
    if (answer.kind == FetchAnswer::Kind::WholePackage) {
        outcome_.download = std::move(answer.outcome);
        throw WholePackageArrived{};
    }
    // A short or long answer is refused as well, since its bytes would not fill the span that
    // later reads rely on.
    if (answer.kind != FetchAnswer::Kind::Bytes || answer.bytes.size() != span.Length()) {
        throw NoDelta{"a range request was not answered with its bytes"};
    }
    outcome_.bytesFetched += answer.bytes.size();
    bytes.Add(span.first, std::move(answer.bytes));
}

// Writes to a new file beside the final name and moves it over only after size and digest match,
// so this method never puts unchecked bytes under a name that a later run would look for.
void DeltaRun::CheckAndKeep(ZipArchive& archive, std::size_t index, const ListedEntry& listed) {
    const std::string kept = KeptPath(listed);
    CreateFolders(keptFolder_);
    std::unique_ptr<NewFile> output = NewFile::CreateBeside(kept);
    Sha256 digest;
    std::uint64_t size = 0;
    std::vector<char> buffer(kOutputBlockSize);
    try {
        const std::unique_ptr<EntryDataReader> data = archive.OpenEntryData(index);
        for (;;) {
            const std::size_t count = data->ReadBlock(buffer.data(), buffer.size());
            output->Write(buffer.data(), count);
            digest.Add(buffer.data(), count);
            size += count;
            // A block that is not full marks the end. Data that is an exact multiple of the buffer
            // takes one more read: with a buffer of 4, 8 bytes arrive as 4, 4 and 0.
            if (count < buffer.size()) {
                break;
            }
        }
    } catch (const PackageError& error) {
        // A full disk or a denied write must not be reported as a damaged package, so those errors
        // go on unchanged to `Run`, which maps their kind.
        if (IsWriteFailure(error)) {
            throw;
        }
        Refuse(window::FailureCause::DamagedPackage, error.what(), listed.name);
    }
    if (size != listed.size || digest.Finish() != listed.digest) {
        Refuse(window::FailureCause::DigestMismatch,
               "the entry \"" + listed.name + "\" does not match its digest in the entry list",
               listed.name);
    }
    output->MoveOver(kept);
}

// Stages every folder entry, each changed file and the release record, then commits them together.
// Until `CommitStaged` the work goes to the staging area, which is removed if staging fails.
void DeltaRun::Install(const EntryList& list, const std::vector<std::size_t>& changed,
                       const ReleaseRecord& record) {
    ShowText(job_, window::UpdateStep::Installing);
    window::Progress* progressBar = job_.progressBar;
    std::vector<bool> isChanged(list.entries.size(), false);
    for (const std::size_t index : changed) {
        isChanged[index] = true;
    }
    // Counts just the entries the loop below will stage, so the bar ends full: 10 entries with 2
    // folders and 3 changed files give a total of 5.
    std::uint32_t total = 0;
    for (std::size_t index = 0; index < list.entries.size(); ++index) {
        total += (list.entries[index].folder || isChanged[index]) ? 1 : 0;
    }
    if (progressBar != nullptr) {
        progressBar->ShowAtZero();
        progressBar->SetTotal(total);
    }
    CreateStagingArea(job_.programFolder);
    CommitPlan plan;
    try {
        PackageStaging staging(job_.programFolder);
        std::uint32_t done = 0;
        for (std::size_t index = 0; index < list.entries.size(); ++index) {
            const ListedEntry& entry = list.entries[index];
            // Unchanged files are left as they are. Folders always go through, because
            // `ChangedEntries` never reports them.
            if (!entry.folder && !isChanged[index]) {
                continue;
            }
            try {
                if (entry.folder) {
                    staging.StageFolderEntry(NativeName(entry), MetadataOf(entry));
                } else {
                    const auto staged =
                        staging.StageCopiedFile(NativeName(entry), MetadataOf(entry), KeptPath(entry));
                    // Checked again as it is copied: the kept file may have
                    // changed since it was fetched.
                    if (staged.first != entry.size || staged.second != entry.digest) {
                        // Drops the altered copy so that it cannot be taken up again; the next run
                        // has to fetch this entry anew.
                        RemoveFile(KeptPath(entry));
                        Refuse(window::FailureCause::DigestMismatch,
                               "the fetched entry \"" + entry.name +
                                   "\" changed after it was checked",
                               entry.name);
                    }
                }
            } catch (const PackageError& error) {
                // Separates a bad entry from trouble on this machine. A write failure of kind
                // `Other` is shown as `WriteFailed`, so the user is told about writing rather than
                // given an unnamed cause.
                if (!IsWriteFailure(error)) {
                    Refuse(window::FailureCause::DamagedPackage, error.what(), entry.name);
                }
                window::FailureReason reason;
                reason.cause = error.Kind() == FailureKind::Other ? window::FailureCause::WriteFailed
                                                                  : CauseOfKind(error.Kind());
                reason.detail = error.what();
                reason.file = entry.name;
                throw Refused{std::move(reason)};
            }
            if (progressBar != nullptr) {
                progressBar->Advance(++done);
            }
        }
        // An Update from before the lists installed a package's list as a
        // file; it goes with this commit.
        staging.StageRemoval(std::string(kEntryListName));
        // A declined release is carried over only while it is newer than the one being installed.
        // Installing 5 with 7 declined keeps the 7; with 5 or 3 declined the field is left empty.
        ReleaseRecord written{list.release, std::nullopt};
        if (record.declined && list.release < *record.declined) {
            written.declined = record.declined;
        }
        // The record is part of the same plan as the files, so the installed release is recorded
        // through the same commit that installs it.
        staging.StageFile(std::string(kReleaseRecordName), FormatReleaseRecord(written));
        plan = staging.Plan();
    } catch (...) {
        RemoveStagingArea(job_.programFolder);
        throw;
    }
    // Stands outside the try on purpose of order: a failure here does not remove the staging area,
    // and the next run calls `RecoverInterruptedCommit` before it compares files.
    CommitStaged(job_.programFolder, plan);
    // Comes after the commit, so a failure before this point leaves the fetched entries for
    // another attempt.
    RemoveTree(keptFolder_);
}

// Runs the phases in a fixed order: package end, directory and list, list check, recovery, release
// rules, name checks, comparison, fetching, installation. Failures to obtain what the delta needs
// fall back to a whole download, while a list or entry that contradicts itself is refused.
DeltaOutcome DeltaRun::Run() {
    // Set before the first request, so the job has the path however the run ends.
    job_.packagePath = environment_.temporaryFolder + kPackageFileName;
    FetchAnswer end = fetcher_.FetchEnd(kEndFetchSize);
    // Here the whole download has still to be made, unlike the next case, where the answer itself
    // is passed on as the download's outcome.
    if (end.kind == FetchAnswer::Kind::Unusable) {
        outcome_.end = DeltaEnd::WholeDownload;
        outcome_.note = "the server's answer to a range request cannot be built on";
        return std::move(outcome_);
    }
    if (end.kind != FetchAnswer::Kind::Bytes) {
        // The server ignores ranges, or the address fails: that answer is
        // the whole download's.
        outcome_.end = DeltaEnd::Downloaded;
        outcome_.download = std::move(end.outcome);
        outcome_.note = end.kind == FetchAnswer::Kind::WholePackage
                            ? "the server sent the whole package"
                            : "the package's end could not be had";
        return std::move(outcome_);
    }
    outcome_.bytesFetched = end.bytes.size();
    try {
        const std::uint64_t packageSize = end.packageSize;
        // Guards the unsigned subtraction below: 120 bytes received for a package of 100 would
        // wrap to a huge offset.
        if (end.bytes.size() > packageSize) {
            throw NoDelta{"the package's end is larger than the package"};
        }
        const std::uint64_t endFirst = packageSize - end.bytes.size();
        // Takes positions in the whole package, though only parts of it are ever filled. `archive`
        // reads through it, so it is declared first and outlives the archive, and each span must
        // be added before something reads it.
        FetchedBytes bytes(packageSize);
        std::optional<EndRecord> endRecord;
        std::optional<ZipArchive> archive;
        std::optional<std::size_t> listIndex;
        std::vector<ByteSpan> spans;
        try {
            bytes.Add(endFirst, std::move(end.bytes));
            endRecord = FindEndRecord(bytes);
            // Fetches just the part of the directory that the first answer missed. For a package
            // of 1,000,000 bytes whose last 60,000 arrived, `endFirst` is 940,000; a directory at
            // 900,000 needs the 40,000 bytes in between.
            if (endRecord->centralDirectoryOffset < endFirst) {
                FetchInto(bytes, {endRecord->centralDirectoryOffset, endFirst}, 0, 0);
            }
            archive.emplace(bytes, *endRecord);
            listIndex = listReader_.FindList(*archive);
            if (!listIndex) {
                throw NoDelta{"the package has no entry list"};
            }
            // Offsets are collected in archive order, so `spans[i]` belongs to archive entry `i`.
            // The code below relies on this for the list and for each changed entry.
            std::vector<std::uint64_t> offsets;
            offsets.reserve(archive->EntryCount());
            for (std::size_t index = 0; index < archive->EntryCount(); ++index) {
                offsets.push_back(archive->Entry(index).localHeaderOffset);
            }
            spans = EntrySpans(offsets, endRecord->centralDirectoryOffset);
            const ByteSpan listSpan = spans[*listIndex];
            if (listSpan.Length() == 0) {
                throw NoDelta{"the entry list lies outside the archive's data"};
            }
            // The list may already lie within the bytes fetched for the end, and then costs no
            // further request.
            if (!bytes.Holds(listSpan.first, listSpan.end)) {
                FetchInto(bytes, listSpan, 0, 0);
            }
        } catch (const PackageError& error) {
            // What the delta needs is not there; the whole package decides.
            throw NoDelta{std::string("the package's end cannot be read: ") + error.what()};
        }

        std::optional<EntryList> read;
        // From here a `PackageError` is no longer a reason to fall back: a list that fails its
        // check ends the run as `WrongKey`, before the program folder has been touched.
        try {
            read = listReader_.CheckList(bytes, *archive, *listIndex, environment_.packageKey);
        } catch (const PackageError& error) {
            // Whatever is wrong with it, the key holder did not sign this list.
            Refuse(window::FailureCause::WrongKey, error.what());
        }
        if (!read) {
            throw NoDelta{"the package's entry list is of a later form"};
        }
        const EntryList& list = *read;

        // What an interrupted run left is mended before the installed files
        // are compared.
        RecoverInterruptedCommit(job_.programFolder);
        // Read after the recovery above, which may itself settle which release counts as
        // installed.
        const ReleaseRecord record = ReadFullReleaseRecord(job_.programFolder);
        try {
            CheckRelease(list.release, ReleaseRules{record.installed, record.declined});
        } catch (const ReleaseRefused& refused) {
            window::FailureReason reason;
            // Only an older release has a cause of its own; other refusals are told apart by the
            // detail text.
            reason.cause = refused.Refusal() == ReleaseRefusal::Older
                               ? window::FailureCause::OlderRelease
                               : window::FailureCause::Other;
            reason.release = FormatRelease(refused.Release());
            reason.installed = FormatRelease(refused.Rule());
            reason.detail = refused.what();
            throw Refused{std::move(reason)};
        }

        // Every entry of the archive but the list itself must be listed, and
        // each listed file must be there to be fetched.
        std::map<std::string, std::size_t> archiveIndex;
        // Maps names to archive positions. The list entry is left out because the list does not
        // name itself, and the check in the other direction would otherwise refuse it.
        for (std::size_t index = 0; index < archive->EntryCount(); ++index) {
            if (index != *listIndex) {
                archiveIndex[archive->Entry(index).name] = index;
            }
        }
        std::map<std::string, std::size_t> listed;
        for (std::size_t index = 0; index < list.entries.size(); ++index) {
            const ListedEntry& entry = list.entries[index];
            listed[entry.name] = index;
            // A stand-alone entry with just the name and its encoding flag, which is what lets the
            // listed name go through the same `EntryClaimsName` test as an archive's entry.
            ZipEntry asEntry;
            asEntry.name = entry.name;
            asEntry.flags = entry.utf8Name ? kFlagUtf8Name : 0;
            for (const std::string_view name : kReservedNames) {
                if (EntryClaimsName(asEntry, name)) {
                    Refuse(window::FailureCause::DamagedPackage,
                           "damaged package: the entry \"" + entry.name + "\" takes the name " +
                               std::string(name) + ", which the installation keeps for itself",
                           entry.name);
                }
            }
            if (EntryClaimsName(asEntry, kEntryListName)) {
                Refuse(window::FailureCause::DamagedPackage,
                       "damaged package: the entry \"" + entry.name +
                           "\" takes the name of the entry list, " + std::string(kEntryListName),
                       entry.name);
            }
            if (!entry.folder && archiveIndex.find(entry.name) == archiveIndex.end()) {
                Refuse(window::FailureCause::DamagedPackage,
                       "damaged package: the listed entry \"" + entry.name + "\" is not in the archive",
                       entry.name);
            }
        }
        // The reverse of the check above. Together they make the archive and the list name the
        // same files, so nothing unlisted is carried along.
        for (const auto& [name, index] : archiveIndex) {
            if (listed.find(name) == listed.end()) {
                Refuse(window::FailureCause::DamagedPackage,
                       "damaged package: the entry \"" + name + "\" is not in the entry list", name);
            }
        }

        const std::vector<std::size_t> changed = ChangedEntries(job_.programFolder, list);
        // Entries fetched and checked by an earlier run are not fetched again.
        std::vector<std::size_t> needed;
        // Two numberings meet here: `needed` and the spans count archive entries, `changed` counts
        // list entries. This map leads from the first back to the second once a range has arrived.
        std::map<std::size_t, std::size_t> listedOf;
        for (const std::size_t index : changed) {
            const ListedEntry& entry = list.entries[index];
            // The kept file is hashed again rather than trusted for its name. A missing one gives
            // nullopt and is fetched like one that differs.
            if (Matches(FileDigest(KeptPath(entry)), entry)) {
                continue;
            }
            RemoveFile(KeptPath(entry));
            const std::size_t archived = archiveIndex.at(entry.name);
            if (spans[archived].Length() == 0) {
                Refuse(window::FailureCause::DamagedPackage,
                       "damaged archive: the entry \"" + entry.name + "\" lies outside the archive's data",
                       entry.name);
            }
            needed.push_back(archived);
            listedOf[archived] = index;
        }
        // Planned from the entries still to be fetched, not from all changed ones, so an earlier
        // run's kept files can bring a large update back under the limit.
        const RangePlan plan = PlanRanges(spans, needed, packageSize);
        if (plan.wholeDownload) {
            throw NoDelta{"more than half of the package would be fetched"};
        }
        std::uint64_t fetched = 0;
        for (const PlannedRange& range : plan.ranges) {
            // A range that lies in bytes already held, such as the package's end, is not requested
            // again, but its length still counts towards `fetched`. After a first range of 300
            // bytes the second is requested with 300 as `fetchedBefore`, whether or not the first
            // was held.
            if (!bytes.Holds(range.span.first, range.span.end)) {
                FetchInto(bytes, range.span, fetched, plan.bytesToFetch);
            }
            fetched += range.span.Length();
            // One range can cover several entries. Each is checked and kept before the next range
            // is requested, so a connection lost later does not cost the entries already done.
            for (const std::size_t archived : range.entries) {
                CheckAndKeep(*archive, archived, list.entries[listedOf.at(archived)]);
            }
        }
        // Reached only when every changed entry has a checked file. With nothing in `changed` it
        // still stages the folders and the new release record.
        Install(list, changed, record);
        ShowText(job_, window::UpdateStep::InstallDone);
        outcome_.end = DeltaEnd::Installed;
        outcome_.note = "installed " + std::to_string(changed.size()) + " changed of " +
                        std::to_string(list.entries.size()) + " entries";
        return std::move(outcome_);
    } catch (const NoDelta& noDelta) {
        outcome_.end = DeltaEnd::WholeDownload;
        outcome_.note = noDelta.why;
    } catch (const WholePackageArrived&) {
        outcome_.end = DeltaEnd::Downloaded;
        outcome_.note = "the package changed on the server; its whole answer is the download";
    } catch (const Refused& refused) {
        outcome_.end = DeltaEnd::Failed;
        outcome_.reason = refused.reason;
    } catch (const PackageError& error) {
        outcome_.end = DeltaEnd::Failed;
        outcome_.reason.cause = CauseOfKind(error.Kind());
        outcome_.reason.detail = error.what();
        outcome_.reason.file = error.File();
    } catch (const std::exception& error) {
        outcome_.end = DeltaEnd::Failed;
        outcome_.reason.cause = window::FailureCause::Other;
        outcome_.reason.detail = error.what();
    }
    // The other ends leave the status text alone, since the update goes on from a download or is
    // already shown as done.
    if (outcome_.end == DeltaEnd::Failed) {
        ShowText(job_, window::UpdateStep::InstallFailed);
    }
    // A member is not moved implicitly on return, so without `std::move` the outcome would be
    // copied.
    return std::move(outcome_);
}

}  // namespace

// Returns indexes into `list.entries` in ascending order. A file counts as changed when it is
// missing, unreadable, or differs in size or digest; dates and attributes are not compared.
std::vector<std::size_t> ChangedEntries(const std::string& programFolder,
                                        const EntryList& list) {
    std::vector<std::size_t> changed;
    for (std::size_t index = 0; index < list.entries.size(); ++index) {
        const ListedEntry& entry = list.entries[index];
        if (entry.folder) {
            continue;
        }
        std::optional<std::pair<std::uint64_t, Sha256Digest>> found;
        try {
            const EntryPath path = RelativeEntryPath(NativeName(entry));
            // An empty path would name no file inside the folder, so it is not looked up; `found`
            // stays empty and the entry is reported as changed.
            if (!path.components.empty()) {
                found = FileDigest(TargetPath(programFolder, path, kPathSeparator));
            }
        } catch (const PackageError&) {
            // A name the installation refuses: staging it says why.
        }
        if (!Matches(found, entry)) {
            changed.push_back(index);
        }
    }
    return changed;
}

// Throws away what earlier runs kept, so the next delta update has to fetch every changed entry
// again.
void DiscardFetchedEntries(const std::string& temporaryFolder) {
    RemoveTree(temporaryFolder + kFetchedEntriesName);
}

// `job` is dereferenced without a check and must not be null. The run's object lives for this one
// call, so the arguments need to last no longer than that.
DeltaOutcome RunDeltaUpdate(UpdateJob* job, const UpdateEnvironment& environment,
                            PackageFetcher& fetcher, EntryListReader& listReader) {
    return DeltaRun(*job, environment, fetcher, listReader).Run();
}

}  // namespace arvendel::sequence
