// The one error type of reading, checking and installing a package. Its text
// says what was wrong; the installation shows one fixed text whatever it is,
// the signing tool prints it.
#pragma once

#include <stdexcept>

namespace arvendel::sequence {

class PackageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

}  // namespace arvendel::sequence
