// The offline command: one parser of a plug-in run on a saved response text,
// with every output it wrote, in the export's parameter order.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "site_plugin.h"

namespace arvendel::sitehost {

using OutputValue = std::variant<bool, std::int64_t, std::string>;

struct ParseResult {
    std::string exportName;
    // "result" first, then the outputs.
    std::vector<std::pair<std::string, OutputValue>> outputs;
    // Whether the parser found something: a result, a list or a follow-up.
    bool found = false;
};

// The page is read from `pageFile` up to its first NUL. HostFailure:
// kExitUsage for an unknown export, wrong ARGS or an unreadable file,
// kExitNetwork for a page over 64 MiB, kExitPlugin as the plug-in calls.
ParseResult RunParse(const SitePlugin& plugin, const std::string& exportName,
                     const std::string& pageFile, const std::vector<std::string>& arguments);

// `name: "text"` lines, each text in double quotes with its bytes below
// 0x20, the quote and the backslash written as C escapes.
void PrintParseResult(std::ostream& out, const ParseResult& result);

}  // namespace arvendel::sitehost
