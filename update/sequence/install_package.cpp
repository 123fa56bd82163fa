#include "install_package.h"

#include <exception>
#include <memory>
#include <optional>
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

}  // namespace

bool InstallPackage(UpdateJob* job, std::string_view packageKey, std::string* failureReason) {
    ShowText(*job, window::UpdateStep::Installing);
    try {
        // One open file for the check and the extraction: what was checked
        // is what gets installed.
        std::unique_ptr<ByteSource> package = OpenPackageFile(job->packagePath);
        const EndRecord endRecord = FindEndRecord(*package);
        const ReleaseNumber release = VerifyPackageSignature(*package, endRecord, packageKey);
        const std::optional<ReleaseNumber> installed = ReadReleaseRecord(job->programFolder);
        if (installed && release < *installed) {
            // It can never be installed: the next run must not try it again.
            package.reset();
            RemovePackageFile(job->packagePath);
            throw PackageError("the package holds release " + FormatRelease(release) +
                               ", older than the installed " + FormatRelease(*installed) +
                               "; it was deleted");
        }
        ZipArchive archive(*package, endRecord);
        RequireNoEntryNamedLikeTheRecord(archive);

        window::Progress* progressBar = job->progressBar;
        if (progressBar != nullptr) {
            progressBar->ShowAtZero();
            progressBar->SetTotal(static_cast<std::uint32_t>(archive.EntryCount()));
        }
        std::vector<char> buffer(kOutputBlockSize);
        for (std::size_t index = 0; index < archive.EntryCount(); ++index) {
            ExtractEntry(archive, index, job->programFolder, buffer);
            if (progressBar != nullptr) {
                progressBar->Advance(static_cast<std::uint32_t>(index + 1));
            }
        }
        WriteReleaseRecord(job->programFolder, release);
        package.reset();
        RemovePackageFile(job->packagePath);
    } catch (const std::exception& error) {
        if (failureReason != nullptr) {
            *failureReason = error.what();
        }
        ShowText(*job, window::UpdateStep::InstallFailed);
        return false;
    } catch (...) {
        if (failureReason != nullptr) {
            *failureReason = "unknown error";
        }
        ShowText(*job, window::UpdateStep::InstallFailed);
        return false;
    }
    ShowText(*job, window::UpdateStep::InstallDone);
    return true;
}

}  // namespace arvendel::sequence
