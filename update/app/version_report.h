// The answer to Update --version: what this Update was built with and which
// release its folder holds, for a user's support question.
#pragma once

#include <optional>
#include <string>

namespace arvendel::app {

struct VersionFacts {
    // Update's own version: the release setting.
    std::string updateVersion;
    std::string packageUrl;
    // The public key, 64 hex digits; the report shows its first 16.
    std::string packageKey;
    // The release in the program folder's record, as four parts; none when
    // there is no readable record.
    std::optional<std::string> installedRelease;
};

// One line each: version, package address, key, installed release.
std::string VersionReport(const VersionFacts& facts);

// The facts of this build, with the release recorded in `programFolder`.
VersionFacts BuiltVersionFacts(const std::string& programFolder);

}  // namespace arvendel::app
