/*
 * Runs one parser export on a page from disk and turns its typed result into a flat list of named
 * values. RunParse checks the export name and arguments, binds the exports, reads the page and
 * makes the call, in that order, so that a mistake in the command is reported before the plug-in
 * runs. Each branch then appends the outputs in the order in which they are to be shown.
 * PrintParseResult needs only that list and chooses the notation by the type each value holds.
 */
#include "parse_command.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <ostream>

#include "exit_status.h"
#include "plugin_calls.h"
#include "site_fetcher.h"

namespace arvendel::sitehost {

namespace {

std::string ReadPage(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Usage("cannot read the page file " + path);
    }
    std::string page;
    char block[65536];
    // The last block is usually short: read then reports failure although bytes arrived, and
    // gcount keeps them from being lost. The call after that yields 0 and ends the loop.
    while (file.read(block, sizeof block) || file.gcount() > 0) {
        page.append(block, static_cast<std::size_t>(file.gcount()));
        // Tested after each block, so memory exceeds the limit by at most one block. The test
        // comes before the cut at the NUL, so a file over the limit is refused even if its text
        // ends early.
        if (page.size() > kLargestPage) {
            throw HostFailure(kExitNetwork,
                              path + ": the page is larger than 64 MiB and is refused");
        }
    }
    // The plug-ins read a page as text: it ends at its first NUL.
    page.resize(page.find('\0') == std::string::npos ? page.size() : page.find('\0'));
    return page;
}

void AddRequest(ParseResult& result, const SiteRequest& request) {
    result.outputs.emplace_back("url", request.url);
    // The explicit type makes the variant hold its integer alternative, which is printed as a
    // number rather than as true or false.
    result.outputs.emplace_back("verb", std::int64_t{request.verb});
    result.outputs.emplace_back("headers", request.headers);
    result.outputs.emplace_back("body", request.body);
}

std::string Quoted(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass the test below
        // 0x20. As an unsigned value it is 195 and is copied unchanged, so UTF-8 text stays
        // readable.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '\n') {
            quoted += "\\n";
        } else if (c == '\r') {
            quoted += "\\r";
        } else if (c == '\t') {
            quoted += "\\t";
        } else if (byte < 0x20) {
            // Four characters and the NUL fit with room to spare: byte 0x1b becomes \x1b.
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            quoted += code;
        } else {
            quoted += c;
        }
    }
    return quoted + "\"";
}

}  // namespace

ParseResult RunParse(const SitePlugin& plugin, const std::string& exportName,
                     const std::string& pageFile, const std::vector<std::string>& arguments) {
    const bool lyrics = exportName == "GetLyrics";
    const bool list = exportName == "ListCovers" || exportName == "SearchCovers";
    const bool image = exportName == "GetImageURL";
    if (!lyrics && !list && !image) {
        Usage("parse runs GetLyrics, ListCovers, SearchCovers or GetImageURL, not '" + exportName +
              "'");
    }
    // These counts must be settled first, because the code below reads arguments[0] without a
    // further test of its own for a list.
    if ((lyrics && arguments.size() > 1) || (list && arguments.size() != 1) ||
        (image && !arguments.empty())) {
        Usage(lyrics ? "GetLyrics takes at most ALLOW_LIST (0 or 1)"
              : list ? exportName + " takes LETTER"
                     : "GetImageURL takes no arguments");
    }
    bool allowList = true;
    if (lyrics && !arguments.empty()) {
        if (arguments[0] != "0" && arguments[0] != "1") {
            Usage("ALLOW_LIST is 0 or 1, not '" + arguments[0] + "'");
        }
        allowList = arguments[0] == "1";
    }
    // The plug-in is checked before the page is read, so that a wrong plug-in
    // says so whatever the file.
    const LyricsExports lyricsExports = lyrics ? plugin.BindLyrics() : LyricsExports{};
    const CoverExports coverExports = lyrics ? CoverExports{} : plugin.BindCovers();
    const std::string page = ReadPage(pageFile);
    const PluginCalls calls(plugin.host());

    ParseResult result;
    result.exportName = exportName;
    if (lyrics) {
        const LyricsPage parsed = calls.GetLyrics(lyricsExports, page, allowList);
        result.outputs.emplace_back("result", parsed.found);
        result.outputs.emplace_back("artist", parsed.artist);
        result.outputs.emplace_back("album", parsed.album);
        result.outputs.emplace_back("title", parsed.title);
        result.outputs.emplace_back("lyrics", parsed.lyrics);
        AddRequest(result, parsed.followUp);
        // A page that only leads on, with no lyrics but a follow-up address, counts as found too.
        result.found = parsed.found || !parsed.followUp.url.empty();
    } else if (list) {
        const CoverPage parsed =
            calls.ListCovers(coverExports, exportName == "SearchCovers", page, arguments[0]);
        result.outputs.emplace_back("result", parsed.result);
        result.outputs.emplace_back("coverList", parsed.coverList);
        AddRequest(result, parsed.nextPage);
        result.outputs.emplace_back("auxValue", std::int64_t{parsed.auxValue});
        // The parser's own result is shown but does not decide: an empty list with a next page is
        // still a find.
        result.found = !parsed.coverList.empty() || !parsed.nextPage.url.empty();
    } else {
        const ImagePage parsed = calls.GetImageURL(coverExports, page);
        result.outputs.emplace_back("result", parsed.found);
        AddRequest(result, parsed.image);
        result.found = parsed.found;
    }
    return result;
}

void PrintParseResult(std::ostream& out, const ParseResult& result) {
    for (const auto& [name, value] : result.outputs) {
        out << name << ": ";
        if (const bool* flag = std::get_if<bool>(&value)) {
            out << (*flag ? "true" : "false");
        } else if (const std::int64_t* number = std::get_if<std::int64_t>(&value)) {
            out << *number;
        } else {
            out << Quoted(std::get<std::string>(value));
        }
        out << '\n';
    }
}

}  // namespace arvendel::sitehost
