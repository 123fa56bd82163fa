// The plug-ins' list texts read into their entries: address lists (0x01
// between entries) and cover lists (0x01 after every field).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace arvendel::sitehost {

// The entries of an ItemList; a separator after the last entry ends it and
// adds none, so both list forms read the same.
std::vector<std::string> SplitItemList(std::string_view list);

// The cover type words, in the order of a record's scan fields.
inline constexpr std::array<std::string_view, 4> kScanTypes = {"Front", "Inlay", "Back", "CD"};

struct CoverRecord {
    std::string title;
    // The scan ids by type; an empty id is a scan the cover lacks. Absent for
    // a record cut short to its title.
    std::optional<std::array<std::string, 4>> scanIds;
};

// The records of a cover list: five fields each, the last possibly only its
// title. Fields beyond a whole number of records form a shortened one.
std::vector<CoverRecord> ReadCoverList(std::string_view list);

// Lyrics text with its paragraph token "\par " shown as a line break.
std::string LyricsLines(std::string_view lyrics);

}  // namespace arvendel::sitehost
