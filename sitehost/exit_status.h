// The program's exit statuses, and the failure that carries one up to main.
#pragma once

#include <stdexcept>
#include <string>

namespace arvendel::sitehost {

enum ExitStatus : int {
    kExitFound = 0,
    kExitNothing = 1,
    kExitUsage = 2,
    // A network failure, an HTTP error status, or a response refused.
    kExitNetwork = 3,
    // The plug-in cannot be loaded, lacks an export, or misbehaved.
    kExitPlugin = 4,
};

// A failure that ends the run with `status`; what() is the message for
// standard error.
class HostFailure : public std::runtime_error {
  public:
    HostFailure(ExitStatus status, const std::string& message)
        : std::runtime_error(message), status_(status) {}
    ExitStatus status() const { return status_; }

  private:
    ExitStatus status_;
};

// Ends the run as a usage error: `message` and where to find help.
[[noreturn]] inline void Usage(const std::string& message) {
    throw HostFailure(kExitUsage, message + "\nTry 'sitehost --help'.");
}

}  // namespace arvendel::sitehost
