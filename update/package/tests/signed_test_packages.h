// Signing archives in memory with fixed test keys, through the same code as
// the signing tool: shared by the tests of the package and of its users.
#pragma once

#include <string>

#include "package_signing.h"

namespace arvendel::sequence::tests {

// Fixed test keys: the publisher's and a stranger's.
SecretKey PublisherSecretKey();
SecretKey StrangerSecretKey();
std::string PublisherKeyHex();

// The release that Signed gives a package unless told otherwise.
inline constexpr ReleaseNumber kTestRelease{{1, 0, 0, 0}};

// The archive with its comment replaced by a signature of it as `release`,
// made with `secretKey` through the same code as the signing tool.
std::string Signed(std::string archive, const SecretKey& secretKey = PublisherSecretKey(),
                   const ReleaseNumber& release = kTestRelease);
// The same with the entry list added first, as the signing tool signs.
std::string SignedWithList(std::string archive, const SecretKey& secretKey = PublisherSecretKey(),
                           const ReleaseNumber& release = kTestRelease);

}  // namespace arvendel::sequence::tests
