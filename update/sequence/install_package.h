// The installation step of the update.
#pragma once

#include <string>
#include <string_view>

#include "update_job.h"

namespace arvendel::sequence {

// Checks the signature of the package at job->packagePath against
// `packageKey`, and its release against the release record of
// job->programFolder (release_record.h); first finishes or undoes what an
// interrupted installation left (folder_commit.h), then stages every entry
// while advancing the progress bar, commits them and the package's release
// into job->programFolder all or nothing, keeps what they replaced as the
// backup of the previous version, and deletes the package. True on success.
// Every failure, whatever raised it, ends in one place: the failure text, the
// package kept, the program folder as it was. A package older than the record,
// or the release the user stepped back from, is the exception: it is deleted,
// since it can never be installed. A package with an entry named like the
// record, the journal, the staging area or the backup is damaged (nothing
// staged, the package kept). `failureReason`, when
// given, receives what went wrong (the window shows only the fixed text).
bool InstallPackage(UpdateJob* job, std::string_view packageKey,
                    std::string* failureReason = nullptr);

// The same; `reason`, when given, receives after a failure what went wrong
// by meaning, its detail the failure's own text.
bool InstallPackage(UpdateJob* job, std::string_view packageKey, window::FailureReason* reason);

}  // namespace arvendel::sequence
