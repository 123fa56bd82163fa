// The download step of the update.
#pragma once

#include <cstdint>

#include "run_update.h"
#include "update_job.h"

namespace arvendel::sequence {

// The package's file name in the temporary folder.
inline constexpr const char* kPackageFileName = "Arvendel.zip";

// Sets job->packagePath and fetches the package into it through the transfer
// engine, which shows the progress and reports network failures itself.
// Always true: whether a usable package arrived shows in the installation.
// `status`, when given, receives the HTTP status when it was 400 or more, -1
// after a local failure, 0 otherwise.
bool DownloadPackage(UpdateJob* job, const UpdateEnvironment& environment,
                     std::int32_t* status = nullptr);

}  // namespace arvendel::sequence
