// The download step of the update.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
    // The download was cut off and set aside for the next start to continue;
    // no package is in place for the installation.
    bool keptPartial = false;
    // The package was completed by continuing a partial one that an earlier
    // start left: a package that then fails its check was stitched from the
    // wrong bytes and goes, so that the next start fetches it afresh.
    bool continued = false;
    // The address of the last request: where this run's redirects led.
    std::string finalUrl;
    // The last answer's status; 0 when none came.
    std::uint32_t answerStatus = 0;
    // The end of the package asked for (`extraLine`) came as a 206: the first
    // and last byte it brought, the package's length, and the package's
    // validator (empty: none the server gave).
    struct Partial {
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        std::uint64_t completeLength = 0;
        std::string validator;
    };
    std::optional<Partial> partial;
};

// Sets job->packagePath and fetches the package into it through the transfer
// engine, which shows the progress and reports network failures itself.
// Redirects (301, 302, 303, 307, 308) are followed, each hop a GET with the
// same header line, to any host, up to kMostRedirects of them, but never from
// https to plain http; a redirect's body never reaches the package file, so a
// refused chain leaves the package file as it was. A download that does not
// end is continued at the next start (partial_download.h): each hop then asks
// for the rest with "Range" and "If-Range"; a 206 continues the partial
// package, a 200 replaces it, a server that cannot serve the rest (416, a
// 206 of other bytes) gets one request afresh. Always true: whether a usable
// package arrived shows in the installation. `extraLine`, when not empty and
// no partial package is to be continued, is one more header line on every hop:
// the delta update's request for the end of the package, whose 206 lands in
// the package file as it came, and is no partial package.
bool DownloadPackage(UpdateJob* job, const UpdateEnvironment& environment,
                     DownloadOutcome* outcome = nullptr, std::string_view extraLine = {});

}  // namespace arvendel::sequence
