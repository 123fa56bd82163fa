// The one error type of reading, checking and installing a package. Its text
// says what was wrong; the installation shows one fixed text whatever it is,
// the signing tool prints it. Its kind and file tell failures apart for a
// reason that names them.
#pragma once

#include <stdexcept>
#include <string>
#include <utility>

namespace arvendel::sequence {

enum class FailureKind {
    // Anything without a kind of its own (no package, bad signature, ...).
    Other,
    // The archive or an entry of it is damaged (CRC, data, name, method).
    DamagedPackage,
    // Another program holds the file without letting it be moved or replaced.
    FileInUse,
    // The file system refuses the change (rights, read-only, immutable).
    AccessDenied,
    // No room on the volume.
    DiskFull,
    // A folder stands where a file goes, or the other way round.
    WrongKind,
    // There is no previous version to go back to.
    NoBackup,
};

class PackageError : public std::runtime_error {
  public:
    explicit PackageError(const std::string& text) : std::runtime_error(text) {}
    PackageError(FailureKind kind, const std::string& text, std::string file = {})
        : std::runtime_error(text), kind_(kind), file_(std::move(file)) {}

    FailureKind Kind() const { return kind_; }
    // The file the failure concerns, when there is one.
    const std::string& File() const { return file_; }

  private:
    FailureKind kind_ = FailureKind::Other;
    std::string file_;
};

}  // namespace arvendel::sequence
