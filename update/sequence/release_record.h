// The record of the installed release: the file "Arvendel.release" in the
// program folder, holding the release that Update last installed with all four
// parts and a line end ("2.1.0.0\n"). Update never installs a package older
// than the record. After a return to the previous version a second line names
// the release stepped back from ("declined 2.2.0.0\n"): that one is refused
// too, until a higher release arrives. The application's own setup should write it, so that the
// first update already has something to compare with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "release_number.h"

namespace arvendel::sequence {

inline constexpr std::string_view kReleaseRecordName = "Arvendel.release";

// The recorded release; nullopt when there is no record, or one that cannot
// be read or does not hold a release (1 to 4 parts, then one line end, LF or
// CR LF, or none). Such a record counts as none: refusing every update over a
// damaged record would leave the application stuck where it is.
std::optional<ReleaseNumber> ReadReleaseRecord(const std::string& programFolder);

struct ReleaseRecord {
    std::optional<ReleaseNumber> installed;
    std::optional<ReleaseNumber> declined;
};

// The whole record, read by the same rules; a damaged one is empty.
ReleaseRecord ReadFullReleaseRecord(const std::string& programFolder);
// The same for the text of a record, wherever it lies.
ReleaseRecord ParseReleaseRecord(std::string_view text);
std::optional<std::string> ReadReleaseRecordText(const std::string& path);

// The record's text: the installed release's line (when known), then the
// declined release's line (when any).
std::string FormatReleaseRecord(const ReleaseRecord& record);

// Writes the record through a file beside it that replaces it only once
// complete, so it is never half written. PackageError on failure.
void WriteReleaseRecord(const std::string& programFolder, const ReleaseNumber& release);

}  // namespace arvendel::sequence
