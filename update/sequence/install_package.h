// The installation step of the update.
#pragma once

#include <string>
#include <string_view>

#include "update_job.h"

namespace arvendel::sequence {

// Checks the signature of the package at job->packagePath against
// `packageKey`, and its release against the release record of
// job->programFolder (release_record.h); extracts every entry into
// job->programFolder while advancing the progress bar, records the package's
// release, and deletes the package. True on success. Every failure, whatever
// raised it, ends in one place: the failure text, the package kept, the
// entries extracted before it left as written. A package older than the
// record is the exception: it is deleted, since it can never be installed. A
// package with an entry named like the record is damaged (nothing extracted,
// the package kept). `failureReason`, when
// given, receives what went wrong (the window shows only the fixed text).
bool InstallPackage(UpdateJob* job, std::string_view packageKey,
                    std::string* failureReason = nullptr);

// The same; `reason`, when given, receives after a failure what went wrong
// by meaning, its detail the failure's own text.
bool InstallPackage(UpdateJob* job, std::string_view packageKey, window::FailureReason* reason);

}  // namespace arvendel::sequence
