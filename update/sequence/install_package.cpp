#include "install_package.h"

#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "entry_extractor.h"
#include "entry_path.h"
#include "package_error.h"
#include "package_file.h"
#include "package_signature.h"
#include "release_record.h"
#include "zip_reader.h"

namespace arvendel::sequence {

namespace {

void ShowText(const UpdateJob& job, window::UpdateStep step) {
    if (job.statusText != nullptr) {
        job.statusText->Show(step);
    }
}

// Only the installation writes the record; an entry of that name would be
// overwritten by it, or keep it from being written. Refused before anything
// is extracted.
void RequireNoEntryNamedLikeTheRecord(const ZipArchive& archive) {
    for (std::size_t index = 0; index < archive.EntryCount(); ++index) {
        if (EntryClaimsName(archive.Entry(index), kReleaseRecordName)) {
            throw PackageError("damaged package: the entry \"" + archive.Entry(index).name +
                               "\" takes the name of the release record " +
                               std::string(kReleaseRecordName));
        }
    }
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

// A failure while an entry is written: the target could not be written (the
// file layer's errors name the target first), or the entry itself is bad.
window::FailureReason ExtractionReason(const std::string& what, const std::string& entry) {
    const bool writing = what.rfind("cannot ", 0) == 0;
    return ReasonAt(writing ? window::FailureCause::WriteFailed
                            : window::FailureCause::DamagedPackage,
                    what, entry);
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
        // One open file for the check and the extraction: what was checked
        // is what gets installed.
        std::unique_ptr<ByteSource> package = OpenPackageFile(job->packagePath);
        cause = window::FailureCause::NotAPackage;
        const EndRecord endRecord = FindEndRecord(*package);
        cause = window::FailureCause::WrongKey;
        const ReleaseNumber release = VerifyPackageSignature(*package, endRecord, packageKey);
        cause = window::FailureCause::Other;
        const std::optional<ReleaseNumber> installed = ReadReleaseRecord(job->programFolder);
        if (installed && release < *installed) {
            // It can never be installed: the next run must not try it again.
            package.reset();
            cause = window::FailureCause::OlderRelease;
            older.release = FormatRelease(release);
            older.installed = FormatRelease(*installed);
            RemovePackageFile(job->packagePath);
            throw PackageError("the package holds release " + FormatRelease(release) +
                               ", older than the installed " + FormatRelease(*installed) +
                               "; it was deleted");
        }
        cause = window::FailureCause::DamagedPackage;
        ZipArchive archive(*package, endRecord);
        RequireNoEntryNamedLikeTheRecord(archive);

        window::Progress* progressBar = job->progressBar;
        if (progressBar != nullptr) {
            progressBar->ShowAtZero();
            progressBar->SetTotal(static_cast<std::uint32_t>(archive.EntryCount()));
        }
        std::vector<char> buffer(kOutputBlockSize);
        for (std::size_t index = 0; index < archive.EntryCount(); ++index) {
            entryName = archive.Entry(index).name;
            ExtractEntry(archive, index, job->programFolder, buffer);
            entryName.clear();
            if (progressBar != nullptr) {
                progressBar->Advance(static_cast<std::uint32_t>(index + 1));
            }
        }
        cause = window::FailureCause::WriteFailed;
        entryName = std::string(kReleaseRecordName);
        WriteReleaseRecord(job->programFolder, release);
        entryName.clear();
        cause = window::FailureCause::Other;
        package.reset();
        RemovePackageFile(job->packagePath);
    } catch (const std::exception& error) {
        if (reason != nullptr) {
            if (cause == window::FailureCause::OlderRelease) {
                *reason = older;
                reason->cause = cause;
                reason->detail = error.what();
            } else if (!entryName.empty()) {
                *reason = ExtractionReason(error.what(), entryName);
            } else if (cause == window::FailureCause::NoPackage &&
                       std::string_view(error.what()).rfind("there is no package", 0) != 0) {
                // A package that is there but may not be opened.
                *reason = ReasonAt(window::FailureCause::Other, error.what());
            } else {
                *reason = ReasonAt(cause, error.what());
            }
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
