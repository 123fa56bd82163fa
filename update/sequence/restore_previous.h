// Going back to the version before the last installation.
#pragma once

#include <string>

#include "update_job.h"

namespace arvendel::sequence {

// Puts back the files that the last installation replaced and takes away the
// ones it added, through the same commit with undo as an installation, and
// records the previous release together with the release stepped back from
// (which the next updates then refuse until a higher one arrives). The backup
// is used up. Without a backup nothing changes. Shows the outcome in the
// status text; true on success. `failureReason`, when given, receives what
// went wrong.
bool RestorePreviousVersion(UpdateJob* job, std::string* failureReason = nullptr);

// The worker's procedure for Update --restore-previous: the return, then on
// success what a successful update does (the transfer figures hidden, the
// finish notice sent). 1 on success, 0 on failure.
unsigned RunRestorePrevious(UpdateJob* job);

}  // namespace arvendel::sequence
