/*
 * Finds one header by walking the block line by line up to the first match, and copies the value
 * out so that it does not depend on the block's lifetime.
 */
#include "header_block.h"

#include <algorithm>

#include "text_case.h"

namespace arvendel::transfer {

std::string HeaderValue(std::string_view block, std::string_view name) {
    // Past the status line; the block ends at its first empty line.
    std::size_t position = std::min(block.find('\n'), block.size());
    // position stands on the LF that ended the previous line, or at the block's end, which stops
    // the loop.
    while (position < block.size()) {
        ++position;
        const std::size_t end = std::min(block.find('\n', position), block.size());
        std::string_view line = block.substr(position, end - position);
        position = end;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        if (line.empty()) {
            break;
        }
        // The size test keeps line[name.size()] in range; the colon test keeps "ETag" from
        // matching "ETagX: 1".
        if (line.size() > name.size() && line[name.size()] == ':' && StartsWithNoCase(line, name)) {
            std::string_view value = line.substr(name.size() + 1);
            while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) {
                value.remove_prefix(1);
            }
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) {
                value.remove_suffix(1);
            }
            return std::string(value);
        }
    }
    return {};
}

}  // namespace arvendel::transfer
