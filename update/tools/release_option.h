// The --release option of the commands that sign a package: which release
// the signature vouches for. Required, since a package signed without one
// could never be told apart from an older one.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "release_number.h"

namespace arvendel::tools {

// Arguments that fit no command: the tool says why, shows its usage and exits
// with 2.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ReleaseOption {
    sequence::ReleaseNumber release;
    // The command's other arguments, in their order.
    std::vector<std::string> operands;
};

// Takes "--release RELEASE" or "--release=RELEASE", given once anywhere among
// a command's arguments. UsageError when it is missing, repeated, without a
// value, or not a release.
ReleaseOption TakeReleaseOption(const std::vector<std::string>& arguments);

}  // namespace arvendel::tools
