// Helpers of the sequence tests: the signed test packages of the package's
// tests, and the shared scratch folder helpers.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "scratch_folder.h"
#include "signed_test_packages.h"

namespace arvendel::sequence::tests {

// The snapshot of a program folder without the backup of the previous
// version, which the installation keeps there for itself.
std::map<std::string, std::string> ProgramFiles(const std::filesystem::path& programFolder);

using testsupport::ReadBytes;
using testsupport::ScratchFolder;
using testsupport::Snapshot;
using testsupport::WriteBytes;

}  // namespace arvendel::sequence::tests
