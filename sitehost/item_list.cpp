/*
 * Cuts the plug-ins' flat list texts into entries, groups cover lists into records and turns
 * paragraph tokens into line breaks.
 */
#include "item_list.h"

#include "lyrics_plugin_abi.h"

namespace arvendel::sitehost {

std::vector<std::string> SplitItemList(std::string_view list) {
    std::vector<std::string> entries;
    while (!list.empty()) {
        const std::size_t end = list.find(PLUGIN_ITEM_SEPARATOR);
        entries.emplace_back(list.substr(0, end));
        // A trailing separator leaves an empty rest, which ends the loop. Empty entries between
        // separators are kept, so a missing scan id does not shift the fields after it.
        list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
    }
    return entries;
}

std::vector<CoverRecord> ReadCoverList(std::string_view list) {
    const std::vector<std::string> fields = SplitItemList(list);
    constexpr std::size_t kFields = 1 + kScanTypes.size();
    std::vector<CoverRecord> records;
    // Seven fields give one whole record and a second with only a title: field 5 becomes the title
    // and field 6 is dropped.
    for (std::size_t first = 0; first < fields.size(); first += kFields) {
        CoverRecord record;
        record.title = fields[first];
        if (first + kFields <= fields.size()) {
            std::array<std::string, 4> ids;
            for (std::size_t i = 0; i < ids.size(); ++i) {
                ids[i] = fields[first + 1 + i];
            }
            record.scanIds = ids;
        }
        records.push_back(std::move(record));
    }
    return records;
}

std::string LyricsLines(std::string_view lyrics) {
    constexpr std::string_view kParagraphToken = LYRICS_PARAGRAPH_TOKEN;
    std::string lines;
    std::size_t position = 0;
    for (std::size_t token = lyrics.find(kParagraphToken); token != std::string_view::npos;
         token = lyrics.find(kParagraphToken, position)) {
        lines.append(lyrics.substr(position, token - position));
        lines += '\n';
        // Skips the whole token, including its final blank, so the next line does not start with a
        // space.
        position = token + kParagraphToken.size();
    }
    lines.append(lyrics.substr(position));
    return lines;
}

}  // namespace arvendel::sitehost
