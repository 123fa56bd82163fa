/*
 * Takes a folder's snapshot and drops what lies under the backup folder, leaving the program's own
 * files for comparison.
 */
#include "test_packages.h"

#include "folder_commit.h"

namespace arvendel::sequence::tests {

std::map<std::string, std::string> ProgramFiles(const std::filesystem::path& programFolder) {
    std::map<std::string, std::string> files = Snapshot(programFolder);
    // With the slash, only paths inside that folder match.
    const std::string backup = std::string(kBackupName) + "/";
    std::erase_if(files, [&](const auto& item) { return item.first.starts_with(backup); });
    return files;
}

}  // namespace arvendel::sequence::tests
