#include "install_package.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "checked_package.h"
#include "entry_list.h"
#include "entry_path.h"
#include "folder_commit.h"
#include "package_error.h"
#include "package_file.h"
#include "package_staging.h"
#include "release_record.h"
#include "zip_reader.h"

namespace arvendel::sequence {

namespace {

void ShowText(const UpdateJob& job, window::UpdateStep step) {
    if (job.statusText != nullptr) {
        job.statusText->Show(step);
    }
}

// An entry of exactly the entry list's name is the list, which the delta
// path reads: it is neither extracted nor refused. The whole package's
// signature covers every entry, so this path installs what the directory
// holds, as before there were lists, and leaves the list unread.
bool IsEntryList(const ZipEntry& entry) {
    return entry.name == kEntryListName;
}

// Only the installation writes the record, the journal, the staging area and
// the backup; an entry of one of those names would be overwritten by them, or
// keep them from being written. Any other entry that takes the list's name
// would stand for the list in the folder. Refused before anything is staged.
void RequireNoEntryNamedLikeAReservedName(const ZipArchive& archive) {
    for (std::size_t index = 0; index < archive.EntryCount(); ++index) {
        if (IsEntryList(archive.Entry(index))) {
            continue;
        }
        for (const std::string_view name : kReservedNames) {
            if (EntryClaimsName(archive.Entry(index), name)) {
                throw PackageError(FailureKind::DamagedPackage,
                                   "damaged package: the entry \"" + archive.Entry(index).name +
                                       "\" takes the name " + std::string(name) +
                                       ", which the installation keeps for itself");
            }
        }
        if (EntryClaimsName(archive.Entry(index), kEntryListName)) {
            throw PackageError(FailureKind::DamagedPackage,
                               "damaged package: the entry \"" + archive.Entry(index).name +
                                   "\" takes the name of the entry list, " +
                                   std::string(kEntryListName));
        }
    }
}

// What a package that failed a check is, by the check that refused it.
window::FailureCause CauseOfFailedCheck(PackageCheck check) {
    switch (check) {
        case PackageCheck::EndRecord: return window::FailureCause::NotAPackage;
        case PackageCheck::Signature: return window::FailureCause::WrongKey;
        case PackageCheck::Release: return window::FailureCause::Other;
        case PackageCheck::CentralDirectory: return window::FailureCause::DamagedPackage;
    }
    return window::FailureCause::Other;
}

// What a failure at each step of the installation means: the step tells the
// cause apart where the error's text is the reader's own.
window::FailureReason ReasonAt(window::FailureCause cause, std::string detail,
                               std::string file = {}) {
    window::FailureReason reason;
    reason.cause = cause;
    reason.detail = std::move(detail);
    reason.file = std::move(file);
    return reason;
}

// The cause of a failure that the file layer or the staging named by kind;
// nullopt for one without a kind of its own.
std::optional<window::FailureCause> CauseOf(FailureKind kind) {
    switch (kind) {
        case FailureKind::DamagedPackage: return window::FailureCause::DamagedPackage;
        case FailureKind::FileInUse: return window::FailureCause::FileInUse;
        case FailureKind::AccessDenied: return window::FailureCause::AccessDenied;
        case FailureKind::DiskFull: return window::FailureCause::DiskFull;
        case FailureKind::WrongKind: return window::FailureCause::WriteFailed;
        case FailureKind::NoBackup: return window::FailureCause::NoBackup;
        case FailureKind::Other: return std::nullopt;
    }
    return std::nullopt;
}

// A failure while an entry is written: the target could not be written (the
// file layer's errors name the target first), or the entry itself is bad.
window::FailureReason ExtractionReason(const std::string& what, const std::string& entry) {
    const bool writing = what.rfind("cannot ", 0) == 0;
    return ReasonAt(writing ? window::FailureCause::WriteFailed
                            : window::FailureCause::DamagedPackage,
                    what, entry);
}

// What a failure without a kind of its own means, told by the step at which
// it happened.
window::FailureReason DescribedFailure(const std::exception& error, window::FailureCause cause,
                                       const std::string& entryName,
                                       const window::FailureReason& older) {
    if (cause == window::FailureCause::OlderRelease) {
        window::FailureReason reason = older;
        reason.cause = cause;
        reason.detail = error.what();
        return reason;
    }
    if (!entryName.empty()) {
        return ExtractionReason(error.what(), entryName);
    }
    if (cause == window::FailureCause::NoPackage &&
        std::string_view(error.what()).rfind("there is no package", 0) != 0) {
        // A package that is there but may not be opened.
        return ReasonAt(window::FailureCause::Other, error.what());
    }
    return ReasonAt(cause, error.what());
}

}  // namespace

bool InstallPackage(UpdateJob* job, std::string_view packageKey, std::string* failureReason) {
    window::FailureReason reason;
    const bool installed = InstallPackage(job, packageKey, &reason);
    if (!installed && failureReason != nullptr) {
        *failureReason = reason.detail;
    }
    return installed;
}

bool InstallPackage(UpdateJob* job, std::string_view packageKey, window::FailureReason* reason) {
    ShowText(*job, window::UpdateStep::Installing);
    // The cause a failure has at the step that runs; the extraction and the
    // older release set their own.
    window::FailureCause cause = window::FailureCause::NoPackage;
    std::string entryName;
    window::FailureReason older;
    try {
        // Whatever an interrupted run left is mended before the folder is
        // looked at.
        cause = window::FailureCause::Other;
        RecoverInterruptedCommit(job->programFolder);
        // Read whole or counted as none: it never fails.
        const ReleaseRecord record = ReadFullReleaseRecord(job->programFolder);
        cause = window::FailureCause::NoPackage;
        // One open file for the check and the extraction: what was checked
        // is what gets installed.
        std::unique_ptr<ByteSource> package = OpenPackageFile(job->packagePath);
        PackageCheck check = PackageCheck::EndRecord;
        std::optional<CheckedPackage> checked;
        try {
            checked.emplace(OpenCheckedPackage(*package, packageKey,
                                               {record.installed, record.declined}, &check));
        } catch (const ReleaseRefused& refused) {
            // An older one can never be installed, and the one the user
            // stepped back from is refused until a higher release arrives:
            // the next run must not try it again.
            package.reset();
            cause = window::FailureCause::Other;
            if (refused.Refusal() == ReleaseRefusal::Older) {
                cause = window::FailureCause::OlderRelease;
                older.release = FormatRelease(refused.Release());
                older.installed = FormatRelease(refused.Rule());
            }
            RemovePackageFile(job->packagePath);
            throw PackageError(std::string(refused.what()) + "; it was deleted");
        } catch (...) {
            cause = CauseOfFailedCheck(check);
            throw;
        }
        const ReleaseNumber release = checked->release;
        ZipArchive& archive = checked->archive;
        cause = window::FailureCause::DamagedPackage;
        RequireNoEntryNamedLikeAReservedName(archive);

        window::Progress* progressBar = job->progressBar;
        if (progressBar != nullptr) {
            progressBar->ShowAtZero();
            progressBar->SetTotal(static_cast<std::uint32_t>(archive.EntryCount()));
        }
        // Every entry staged and checked first; only then does anything of
        // the program folder change, by renames that are undone on failure.
        cause = window::FailureCause::WriteFailed;
        CreateStagingArea(job->programFolder);
        CommitPlan plan;
        try {
            PackageStaging staging(job->programFolder);
            std::vector<char> buffer(kOutputBlockSize);
            for (std::size_t index = 0; index < archive.EntryCount(); ++index) {
                if (!IsEntryList(archive.Entry(index))) {
                    entryName = archive.Entry(index).name;
                    staging.StageEntry(archive, index, buffer);
                    entryName.clear();
                }
                if (progressBar != nullptr) {
                    progressBar->Advance(static_cast<std::uint32_t>(index + 1));
                }
            }
            // An Update from before the lists installed a package's list as a
            // file; it goes with this commit.
            entryName = std::string(kEntryListName);
            staging.StageRemoval(entryName);
            entryName.clear();
            // A release below the one declined keeps the refusal standing.
            ReleaseRecord written{release, std::nullopt};
            if (record.declined && release < *record.declined) {
                written.declined = record.declined;
            }
            entryName = std::string(kReleaseRecordName);
            staging.StageFile(entryName, FormatReleaseRecord(written));
            entryName.clear();
            plan = staging.Plan();
        } catch (...) {
            RemoveStagingArea(job->programFolder);
            throw;
        }
        CommitStaged(job->programFolder, plan);
        cause = window::FailureCause::Other;
        package.reset();
        RemovePackageFile(job->packagePath);
    } catch (const PackageError& error) {
        if (reason != nullptr) {
            const std::optional<window::FailureCause> kind = CauseOf(error.Kind());
            if (kind && cause != window::FailureCause::OlderRelease) {
                // The entry's own name while it is staged; the file that
                // could not be moved while the staged ones are put in place.
                *reason = ReasonAt(*kind, error.what(), !entryName.empty() ? entryName : error.File());
            } else {
                *reason = DescribedFailure(error, cause, entryName, older);
            }
        }
        ShowText(*job, window::UpdateStep::InstallFailed);
        return false;
    } catch (const std::exception& error) {
        if (reason != nullptr) {
            *reason = DescribedFailure(error, cause, entryName, older);
        }
        ShowText(*job, window::UpdateStep::InstallFailed);
        return false;
    } catch (...) {
        if (reason != nullptr) {
            *reason = ReasonAt(window::FailureCause::Other, "unknown error");
        }
        ShowText(*job, window::UpdateStep::InstallFailed);
        return false;
    }
    ShowText(*job, window::UpdateStep::InstallDone);
    return true;
}

}  // namespace arvendel::sequence
