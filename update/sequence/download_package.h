// The download step of the update.
#pragma once

#include <cstdint>
#include <string>

#include "run_update.h"
#include "update_job.h"

namespace arvendel::sequence {

// The package's file name in the temporary folder.
inline constexpr const char* kPackageFileName = "Arvendel.zip";

// The most redirects the package download follows.
inline constexpr int kMostRedirects = 5;

// What the download tells the rest of the update.
struct DownloadOutcome {
    // The HTTP status of the last answer when it was 400 or more, -1 after a
    // local failure, 0 otherwise.
    std::int32_t status = 0;
    // Why a redirect was not followed; empty when none was refused.
    std::string refusedRedirect;
    // The last hop failed on the server's certificate, with this text.
    bool certificateFailed = false;
    std::string certificateText;
};

// Sets job->packagePath and fetches the package into it through the transfer
// engine, which shows the progress and reports network failures itself.
// Redirects (301, 302, 303, 307, 308) are followed, each hop a GET with the
// same header line, to any host, up to kMostRedirects of them, but never from
// https to plain http; a redirect's body never reaches the package file, so a
// refused chain leaves the package file as it was. Always true: whether a
// usable package arrived shows in the installation.
bool DownloadPackage(UpdateJob* job, const UpdateEnvironment& environment,
                     DownloadOutcome* outcome = nullptr);

}  // namespace arvendel::sequence
