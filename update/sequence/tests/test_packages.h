// Helpers of the sequence tests: signing archives in memory with test keys,
// and the shared scratch folder helpers.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "package_signing.h"
#include "scratch_folder.h"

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

// The snapshot of a program folder without the backup of the previous
// version, which the installation keeps there for itself.
std::map<std::string, std::string> ProgramFiles(const std::filesystem::path& programFolder);

using testsupport::ReadBytes;
using testsupport::ScratchFolder;
using testsupport::Snapshot;
using testsupport::WriteBytes;

}  // namespace arvendel::sequence::tests
