/*
 * Runs one update from the download to the finish notice. RunUpdate first tries a delta update,
 * which may complete the job, fail it, deliver a package or leave the work to DownloadPackage.
 * InstallPackage then checks and installs what lies at the package path, even after a failed
 * download, so a package from an earlier run can still be used. The download's outcome is kept
 * until then, because it may explain a failed installation better than the installer's own reason.
 */
#include "run_update.h"

#include <cstdint>
#include <string>

#include "delta_update.h"
#include "download_package.h"
#include "http_package_fetcher.h"
#include "install_package.h"
#include "signed_entry_list_reader.h"
#include "package_file.h"
#include "update_settings.h"

namespace arvendel::sequence {

// The log pointer stays null, so a run notes nothing unless the caller sets it.
UpdateEnvironment ProductionUpdateEnvironment(const transfer::TransferPorts& transferPorts) {
    UpdateEnvironment environment;
    environment.transferPorts = &transferPorts;
    environment.packageUrl = ARVENDEL_PACKAGE_URL;
    environment.packageKey = ARVENDEL_PACKAGE_KEY;
    environment.temporaryFolder = TemporaryFolder();
    return environment;
}

namespace {

void Note(const UpdateEnvironment& environment, const std::string& line) {
    if (environment.log != nullptr) {
        environment.log->Note(line);
    }
}

// The detail is logged even when there is no status bar to show the reason.
void ShowFailure(UpdateJob* job, const UpdateEnvironment& environment,
                 const window::FailureReason& reason) {
    Note(environment, "failed: " + reason.detail);
    if (job->statusBar != nullptr) {
        job->statusBar->ShowFailure(reason);
    }
}

// Both the delta and the whole-package path end here, so the finish notice is sent once, after the
// log line and the hidden status bar.
unsigned Succeeded(UpdateJob* job, const UpdateEnvironment& environment, const std::string& note) {
    Note(environment, note);
    if (job->statusBar != nullptr) {
        job->statusBar->Hide();
    }
    // The worker's last use of the job record.
    if (job->dialogWindow != nullptr) {
        job->dialogWindow->SendUpdateFinished();
    }
    return 1;
}

}  // namespace

unsigned RunUpdate(UpdateJob* job, const UpdateEnvironment& environment) {
    Note(environment, "package address: " + environment.packageUrl);
    DownloadOutcome download;
    // Set only when the delta run has already delivered a package, so that it is not downloaded
    // again below.
    bool downloaded = false;
    if (environment.transferPorts != nullptr) {
        // Only what changed, when the server and the package allow it; the
        // whole download otherwise.
        HttpPackageFetcher fetcher(*job, environment);
        SignedEntryListReader lists;
        DeltaOutcome delta = RunDeltaUpdate(job, environment, fetcher, lists);
        switch (delta.end) {
            case DeltaEnd::Installed:
                Note(environment, "delta update: " + delta.note + ", " +
                                      std::to_string(delta.bytesFetched) + " bytes fetched");
                // The delta run has installed the files itself; InstallPackage is not called on
                // this path.
                return Succeeded(job, environment, "installed; the update succeeded");
            case DeltaEnd::Failed:
                // Ends the run without trying the whole package.
                ShowFailure(job, environment, delta.reason);
                return 0;
            case DeltaEnd::Downloaded:
                // Takes over the outcome so that the checks below treat it like that of a whole
                // download.
                download = std::move(delta.download);
                downloaded = true;
                break;
            case DeltaEnd::WholeDownload:
                Note(environment, "no delta update (" + delta.note + "); the whole package follows");
                break;
        }
    }
    // A false result ends the worker at once, with no failure shown or noted from here.
    if (!downloaded && !DownloadPackage(job, environment, &download)) {
        return 0;
    }
    const std::int32_t status = download.status;
    // These branches only write to the log; none of them stops the installation. The first match
    // wins, so a certificate failure that also has a negative status is noted as a certificate
    // failure.
    if (!download.refusedRedirect.empty()) {
        Note(environment, download.refusedRedirect + "; the package file was left as it was");
    } else if (status >= 400) {
        Note(environment, "the server answered " + std::to_string(status) +
                              "; the package file was left as it was");
    } else if (download.certificateFailed) {
        Note(environment, "the server's certificate did not verify: " + download.certificateText +
                              "; the package file was left as it was");
    } else if (status < 0) {
        Note(environment, "the download failed on this machine");
    }
    // Separate from the chain above, since a part may have been kept whichever line was noted
    // there.
    if (download.keptPartial) {
        Note(environment, "the download was cut off; the next start continues it");
    }
    window::FailureReason reason;
    if (!InstallPackage(job, environment.packageKey, &reason)) {
        // A refused redirect replaces whatever cause the installer gave. The other two replace
        // only NoPackage: after a 404 without a package the reason is the status 404, but an older
        // package with a wrong key keeps WrongKey.
        if (!download.refusedRedirect.empty()) {
            // The server sent the download where Update does not follow: that
            // is the cause, whatever an older package left here then showed.
            reason.cause = window::FailureCause::RedirectRefused;
            reason.detail = download.refusedRedirect;
        } else if (reason.cause == window::FailureCause::NoPackage && download.status >= 400) {
            // No package at all after an error status: the status is the cause.
            reason.cause = window::FailureCause::ServerStatus;
            reason.status = download.status;
        } else if (reason.cause == window::FailureCause::NoPackage && download.certificateFailed) {
            reason.cause = window::FailureCause::Certificate;
            reason.detail = download.certificateText;
        }
        // Tests the cause as it stands after the changes above, so after a refused redirect the
        // file is kept. A package that was not continued is not deleted here either.
        if (download.continued && (reason.cause == window::FailureCause::WrongKey ||
                                   reason.cause == window::FailureCause::NotAPackage)) {
            // Its parts came from two bodies, or the part kept was damaged:
            // the next start fetches it afresh rather than check it again.
            RemovePackageFile(job->packagePath);
            Note(environment, "the continued package failed its check; it was deleted");
        }
        ShowFailure(job, environment, reason);
        return 0;
    }
    // Reached only after a successful installation; after a failure the fetched entries are not
    // discarded here.
    DiscardFetchedEntries(environment.temporaryFolder);
    // An error status together with success means that the installed package was not from this
    // download.
    return Succeeded(job, environment,
                     status >= 400 ? "installed the package left by an earlier run; the update succeeded"
                                   : "installed; the update succeeded");
}

}  // namespace arvendel::sequence
