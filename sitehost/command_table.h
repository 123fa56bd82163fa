// sitehost's commands, one entry each: the words of its command line, what it
// runs, when it has found something, and how it prints its result as text and
// as its members of the JSON document.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>

#include "command_line.h"
#include "json_writer.h"
#include "lookups.h"
#include "parse_command.h"
#include "site_fetcher.h"
#include "site_plugin.h"

namespace arvendel::sitehost {

// What one run of a command holds: its plug-in once loaded, the fetcher of a
// command that fetches, and the outcome.
struct CommandRun {
    CommandRun(const Invocation& invocation, std::ostream& err, bool errIsTerminal)
        : invocation(invocation), err(err), errIsTerminal(errIsTerminal) {}

    const Invocation& invocation;
    std::ostream& err;
    bool errIsTerminal;
    std::unique_ptr<SitePlugin> plugin;
    std::unique_ptr<SiteFetcher> fetcher;
    LyricsOutcome lyrics;
    CoversOutcome covers;
    ImageOutcome image;
    std::optional<ParseResult> parse;
};

struct CommandEntry {
    const char* word;
    Command command;
    // The operands after the word, PLUGIN first; `atLeast`: parse's free
    // arguments may follow.
    std::size_t operands;
    bool atLeast;
    // Whether it fetches (and so takes --connect-to and --verbose, and its
    // document lists the requests), and which of the other options it takes;
    // a command that takes --output needs it.
    bool fetches;
    bool takesList;
    bool takesPages;
    bool takesOutput;
    const char* synopsis;
    // Runs the command on the loaded plug-in; throws HostFailure.
    void (*run)(CommandRun& run);
    bool (*found)(const CommandRun& run);
    // What it prints: nothing of what the run did not reach.
    void (*printText)(const CommandRun& run, std::ostream& out);
    // Its members of the JSON document, between "requests" and "exitStatus".
    void (*writeJson)(const CommandRun& run, JsonWriter& json);
};

// The entry of the command named `word`, or nullptr.
const CommandEntry* FindCommand(const std::string& word);
// The entry of `command`; nullptr for Help, which no entry runs.
const CommandEntry* EntryOf(Command command);

}  // namespace arvendel::sitehost
