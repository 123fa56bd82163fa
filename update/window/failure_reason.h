// Why an update failed, by meaning: what the status bar shows in place of the
// transfer's figures and what the log records. The texts are the dialog's
// (update/app); each cause has a string of its own.
#pragma once

#include <string>

namespace arvendel::window {

enum class FailureCause {
    // Nothing arrived and no package was left by an earlier run: the server
    // could not be reached, or the connection broke.
    NoPackage,
    // The server answered `status` (400 or more) and no package was left.
    ServerStatus,
    // The file is not a ZIP archive: an HTML page, a cut-off download.
    NotAPackage,
    // No signature, or one that the built-in key does not verify.
    WrongKey,
    // The package's `release` is older than the `installed` one.
    OlderRelease,
    // An entry of the archive is damaged or refused (`file`).
    DamagedPackage,
    // Another program holds `file`.
    FileInUse,
    // The system refuses to change `file` (rights, read-only).
    AccessDenied,
    // No room left on the volume.
    DiskFull,
    // `file` could not be written, for a reason in `detail`.
    WriteFailed,
    // There is no previous version to go back to.
    NoBackup,
    // The server's certificate did not verify.
    Certificate,
    // A redirect that Update does not follow (too many, or https to http).
    RedirectRefused,
    // The package does not match the digest published for it.
    DigestMismatch,
    // Anything else; `detail` says what.
    Other,
};

struct FailureReason {
    FailureCause cause = FailureCause::Other;
    int status = 0;
    std::string file;
    std::string release;
    std::string installed;
    // The system's or the reader's own words, for the log.
    std::string detail;
};

}  // namespace arvendel::window
