/*
 * Ties each command word to the functions that run it, judge its outcome and print it, in one
 * constant table searched by word or by enum value. The state of a run travels in one CommandRun:
 * the run function reads the operands, uses the plug-in and fills its outcome, which the found and
 * printing functions read afterwards. Run functions dereference the plug-in and index the operands
 * unchecked, so both must be settled before the call. The printing functions also serve a run that
 * failed early and must cope with an absent plug-in or result.
 */
#include "command_table.h"

#include <iterator>
#include <string>
#include <vector>

#include "plugin_calls.h"
#include "reports.h"

namespace arvendel::sitehost {

namespace {

FetchOptions OptionsOf(const CommandRun& run) {
    FetchOptions options;
    options.connectRoutes = run.invocation.connectRoutes;
    options.verbose = run.invocation.verbose;
    // Progress depends on the terminal alone, not on --verbose.
    options.progress = run.errIsTerminal;
    return options;
}

const std::vector<std::string>& Operands(const CommandRun& run) {
    return run.invocation.operands;
}

// A failure thrown here leaves run.plugin set, so the plug-in's report is still printed ahead of
// the error message.
void RunInfo(CommandRun& run) {
    run.plugin->RequireWhole();
}

void PrintInfoText(const CommandRun& run, std::ostream& out) {
    if (run.plugin) {
        PrintInfo(out, *run.plugin);
    }
}

void RunLyrics(CommandRun& run) {
    const PluginCalls calls(run.plugin->host());
    const LyricsExports exports = run.plugin->BindLyrics();
    // The exports are bound first, so a failure to bind comes before any request. The fetcher
    // lives in the run, not in this function, because the JSON document lists its exchanges later,
    // even after a throw.
    run.fetcher = std::make_unique<SiteFetcher>(OptionsOf(run), run.err);
    LookUpLyrics(exports, calls, *run.fetcher, Operands(run)[1], Operands(run)[2],
                 run.invocation.list, run.lyrics);
}

// Serves both cover commands: operand 1 is the letter or the search text, and `search` selects the
// matching request builder and parser.
void LookUpCoverList(CommandRun& run, bool search) {
    const PluginCalls calls(run.plugin->host());
    const CoverExports exports = run.plugin->BindCovers();
    run.fetcher = std::make_unique<SiteFetcher>(OptionsOf(run), run.err);
    LookUpCovers(exports, calls, *run.fetcher, search, Operands(run)[1], run.invocation.pages,
                 run.covers);
}

void RunImage(CommandRun& run) {
    const PluginCalls calls(run.plugin->host());
    const CoverExports exports = run.plugin->BindCovers();
    run.fetcher = std::make_unique<SiteFetcher>(OptionsOf(run), run.err);
    LookUpImage(exports, calls, *run.fetcher, Operands(run)[1], run.invocation.output, run.image);
}

void RunParseCommand(CommandRun& run) {
    const std::vector<std::string>& operands = Operands(run);
    // Needs the three operands its table entry demands; with exactly three, begin() + 3 equals
    // end() and the argument list is empty.
    run.parse = RunParse(*run.plugin, operands[1], operands[2],
                         std::vector<std::string>(operands.begin() + 3, operands.end()));
}

void WriteParseJson(const CommandRun& run, JsonWriter& json) {
    json.Key("export");
    json.String(Operands(run)[1]);
    json.Key("outputs");
    // A null here tells a parse that never finished from one that ran and found nothing, which
    // still lists its outputs.
    if (!run.parse) {
        json.Null();
        return;
    }
    json.BeginObject();
    for (const auto& [name, value] : run.parse->outputs) {
        json.Key(name);
        if (const bool* flag = std::get_if<bool>(&value)) {
            json.Bool(*flag);
        } else if (const std::int64_t* number = std::get_if<std::int64_t>(&value)) {
            json.Number(*number);
        } else {
            // Whatever is neither bool nor integer must be a string; std::get throws
            // std::bad_variant_access for another alternative.
            json.String(std::get<std::string>(value));
        }
    }
    json.EndObject();
}

// The values are positional, and swapped flags would still compile. After the enum value come the
// operand count, atLeast, fetches, takesList, takesPages and takesOutput: image's 2, false, true,
// false, false, true means exactly two operands, fetching, and --output.
constexpr CommandEntry kCommands[] = {
    {"info", Command::Info, 1, false, false, false, false, false, "info PLUGIN", RunInfo,
     [](const CommandRun&) { return true; }, PrintInfoText, [](const CommandRun&, JsonWriter&) {}},
    {"lyrics", Command::Lyrics, 3, false, true, true, false, false,
     "lyrics PLUGIN ARTIST TITLE [--list]", RunLyrics,
     [](const CommandRun& run) { return run.lyrics.found || !run.lyrics.matches.empty(); },
     [](const CommandRun& run, std::ostream& out) { PrintLyrics(out, run.lyrics); },
     [](const CommandRun& run, JsonWriter& json) { WriteLyricsJson(json, run.lyrics); }},
    {"covers", Command::Covers, 2, false, true, false, true, false,
     "covers PLUGIN LETTER [--pages N]", [](CommandRun& run) { LookUpCoverList(run, false); },
     [](const CommandRun& run) { return !run.covers.covers.empty(); },
     [](const CommandRun& run, std::ostream& out) { PrintCovers(out, run.covers); },
     [](const CommandRun& run, JsonWriter& json) { WriteCoversJson(json, run.covers); }},
    {"search-covers", Command::SearchCovers, 2, false, true, false, true, false,
     "search-covers PLUGIN TEXT [--pages N]", [](CommandRun& run) { LookUpCoverList(run, true); },
     [](const CommandRun& run) { return !run.covers.covers.empty(); },
     [](const CommandRun& run, std::ostream& out) { PrintCovers(out, run.covers); },
     [](const CommandRun& run, JsonWriter& json) { WriteCoversJson(json, run.covers); }},
    {"image", Command::Image, 2, false, true, false, false, true,
     "image PLUGIN SCAN_ID --output FILE", RunImage,
     [](const CommandRun& run) { return run.image.found; },
     [](const CommandRun& run, std::ostream& out) { PrintImage(out, run.image); },
     [](const CommandRun& run, JsonWriter& json) { WriteImageJson(json, run.image); }},
    {"parse", Command::Parse, 3, true, false, false, false, false,
     "parse PLUGIN EXPORT PAGE_FILE [ARGS...]", RunParseCommand,
     [](const CommandRun& run) { return run.parse && run.parse->found; },
     [](const CommandRun& run, std::ostream& out) {
         if (run.parse) {
             PrintParseResult(out, *run.parse);
         }
     },
     WriteParseJson},
};

}  // namespace

// Compares contents, not pointers. The result points into the static table and stays valid for the
// whole program.
const CommandEntry* FindCommand(const std::string& word) {
    for (const CommandEntry& entry : kCommands) {
        if (word == entry.word) {
            return &entry;
        }
    }
    return nullptr;
}

const CommandEntry* EntryOf(Command command) {
    for (const CommandEntry& entry : kCommands) {
        if (entry.command == command) {
            return &entry;
        }
    }
    return nullptr;
}

}  // namespace arvendel::sitehost
