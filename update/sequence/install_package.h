// The installation step of the update.
#pragma once

#include <string>
#include <string_view>

#include "update_job.h"

namespace arvendel::sequence {

// Checks the signature of the package at job->packagePath against
// `packageKey`, extracts every entry into job->programFolder while advancing
// the progress bar, and deletes the package. True on success. Every failure,
// whatever raised it, ends in one place: the failure text, the package kept,
// the entries extracted before it left as written. `failureReason`, when
// given, receives what went wrong (the window shows only the fixed text).
bool InstallPackage(UpdateJob* job, std::string_view packageKey,
                    std::string* failureReason = nullptr);

}  // namespace arvendel::sequence
