#include "install_package.h"

#include <exception>
#include <memory>
#include <vector>

#include "entry_extractor.h"
#include "package_file.h"
#include "package_signature.h"
#include "ui_strings.h"
#include "zip_reader.h"

namespace arvendel::sequence {

namespace {

void ShowText(const UpdateJob& job, window::UiStringId id) {
    if (job.statusText != nullptr) {
        job.statusText->Set(window::UiString(id));
    }
}

}  // namespace

bool InstallPackage(UpdateJob* job, std::string_view packageKey, std::string* failureReason) {
    ShowText(*job, window::UiStringId::IDS_INSTALLING);
    try {
        // One open file for the check and the extraction: what was checked
        // is what gets installed.
        std::unique_ptr<ByteSource> package = OpenPackageFile(job->packagePath);
        const EndRecord endRecord = FindEndRecord(*package);
        VerifyPackageSignature(*package, endRecord, packageKey);
        ZipArchive archive(*package, endRecord);

        window::ProgressBar* progressBar = job->progressBar;
        if (progressBar != nullptr) {
            progressBar->Show();
            progressBar->SetPosition(0);
            progressBar->SetRange(0, static_cast<std::uint16_t>(archive.EntryCount()));
        }
        std::vector<char> buffer(kOutputBlockSize);
        for (std::size_t index = 0; index < archive.EntryCount(); ++index) {
            ExtractEntry(archive, index, job->programFolder, buffer);
            if (progressBar != nullptr) {
                progressBar->SetPosition(static_cast<std::uint32_t>(index + 1));
            }
        }
        package.reset();
        RemovePackageFile(job->packagePath);
    } catch (const std::exception& error) {
        if (failureReason != nullptr) {
            *failureReason = error.what();
        }
        ShowText(*job, window::UiStringId::IDS_INSTALL_FAILED);
        return false;
    } catch (...) {
        if (failureReason != nullptr) {
            *failureReason = "unknown error";
        }
        ShowText(*job, window::UiStringId::IDS_INSTALL_FAILED);
        return false;
    }
    ShowText(*job, window::UiStringId::IDS_INSTALL_DONE);
    return true;
}

}  // namespace arvendel::sequence
