/*
 * Gathers the build's settings and the folder's recorded release into plain facts, then lays them
 * out as text; the two steps are separate, so a caller can change the facts in between.
 */
#include "version_report.h"

#include "release_record.h"
#include "update_settings.h"
#include "version_block.h"

namespace arvendel::app {

namespace {

// Enough of the key to tell two keys apart, short enough to read out.
constexpr std::size_t kKeyDigitsShown = 16;

}  // namespace

std::string VersionReport(const VersionFacts& facts) {
    std::string key = facts.packageKey.substr(0, kKeyDigitsShown);
    // Dots mark a shortened key only: 64 digits show as 16 and "...", 16 or fewer show whole.
    if (facts.packageKey.size() > kKeyDigitsShown) {
        key += "...";
    }
    return "Update " + facts.updateVersion + "\n" +
           "Package address: " + facts.packageUrl + "\n" +
           "Package key: " + key + "\n" +
           "Installed release: " + facts.installedRelease.value_or("none recorded") + "\n";
}

VersionFacts BuiltVersionFacts(const std::string& programFolder) {
    VersionFacts facts{ARVENDEL_VERSION_TEXT, ARVENDEL_PACKAGE_URL, ARVENDEL_PACKAGE_KEY, {}};
    if (const auto release = sequence::ReadReleaseRecord(programFolder)) {
        facts.installedRelease = sequence::FormatRelease(*release);
    }
    return facts;
}

}  // namespace arvendel::app
