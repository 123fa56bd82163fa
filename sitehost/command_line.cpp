/*
 * Turns the program's arguments into an Invocation, or reports a mistake through Usage. A first
 * pass sorts the arguments into options and words; then the first word is looked up in the command
 * table, and its entry decides how many operands and which options fit. Options may stand before
 * the command, so whether they fit is checked only after the loop. The code relies on Usage not
 * returning: the lines after each call assume that the check held.
 */
#include "command_line.h"

#include <algorithm>

#include "command_table.h"
#include "exit_status.h"

namespace arvendel::sitehost {

namespace {

// The digit test comes first because std::stoi would accept signs, leading blanks and trailing
// text. Six digits at most keep the value within 999999, so the conversion cannot overflow; "000"
// passes here and fails the test for at least 1.
int ParsePages(const std::string& text) {
    if (text.empty() || text.size() > 6 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        Usage("--pages needs a number of pages, not '" + text + "'");
    }
    const int pages = std::stoi(text);
    if (pages < 1) {
        Usage("--pages needs at least 1 page");
    }
    return pages;
}

}  // namespace

const char* CommandWord(Command command) {
    const CommandEntry* entry = EntryOf(command);
    return entry != nullptr ? entry->word : "help";
}

Invocation ParseCommandLine(const std::vector<std::string>& arguments) {
    Invocation invocation;
    std::vector<std::string> words;
    bool pagesGiven = false;
    bool outputGiven = false;
    bool connectGiven = false;
    bool optionsEnded = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and an empty argument count as words, as does everything after "--", even a
        // second "--".
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            words.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        // Returns at once: later arguments are not looked at, and no command is needed.
        if (argument == "--help" || argument == "-h") {
            invocation.command = Command::Help;
            return invocation;
        }
        // "--name value" or "--name=value".
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
        // Moves i past a separate value, so it may be called just once per option. The next
        // argument is taken whatever it looks like: "--output --json" names a file "--json".
        const auto value = [&]() -> std::string {
            if (equals != std::string::npos) {
                return argument.substr(equals + 1);
            }
            if (i + 1 == arguments.size()) {
                Usage(name + " needs a value");
            }
            return arguments[++i];
        };
        const auto flag = [&](bool& option) {
            if (equals != std::string::npos) {
                Usage(name + " takes no value");
            }
            option = true;
        };
        if (name == "--json") {
            flag(invocation.json);
        } else if (name == "--verbose") {
            flag(invocation.verbose);
        } else if (name == "--list") {
            flag(invocation.list);
        } else if (name == "--pages") {
            invocation.pages = ParsePages(value());
            pagesGiven = true;
        } else if (name == "--output") {
            invocation.output = value();
            if (invocation.output.empty()) {
                Usage("--output needs a file name");
            }
            outputGiven = true;
        } else if (name == "--connect-to") {
            const std::string route = value();
            const std::optional<transfer::ConnectRoute> parsed = transfer::ParseConnectRoute(route);
            if (!parsed) {
                Usage("--connect-to needs HOST1:PORT1:HOST2:PORT2, not '" + route + "'");
            }
            // Routes add up in the order given, whereas a repeated --pages or --output replaces
            // the earlier value.
            invocation.connectRoutes.push_back(*parsed);
            connectGiven = true;
        } else {
            Usage("unknown option " + name);
        }
    }

    if (words.empty()) {
        Usage("no command given");
    }
    const CommandEntry* form = FindCommand(words[0]);
    if (form == nullptr) {
        Usage("unknown command '" + words[0] + "'");
    }
    invocation.command = form->command;
    invocation.operands.assign(words.begin() + 1, words.end());
    const std::size_t count = invocation.operands.size();
    // With atLeast set, the table's operand count is a minimum; otherwise it must match exactly.
    if (count < form->operands || (!form->atLeast && count > form->operands)) {
        Usage(std::string("usage: sitehost ") + form->synopsis);
    }
    const auto onlyFor = [&](bool given, const char* option, bool taken) {
        if (given && !taken) {
            Usage(std::string(option) + " does not go with the " + form->word + " command");
        }
    };
    onlyFor(invocation.list, "--list", form->takesList);
    onlyFor(outputGiven, "--output", form->takesOutput);
    onlyFor(pagesGiven, "--pages", form->takesPages);
    if ((connectGiven || invocation.verbose) && !form->fetches) {
        Usage(std::string(connectGiven ? "--connect-to" : "--verbose") + " does not go with the " +
              form->word + " command, which fetches nothing");
    }
    if (form->takesOutput && !outputGiven) {
        Usage(std::string("usage: sitehost ") + form->synopsis);
    }
    // An empty argument still counts as an operand, so the count check lets it through. Reading
    // operands[1] relies on the table asking for at least two operands here.
    if ((invocation.command == Command::Covers) && invocation.operands[1].empty()) {
        Usage("covers needs a LETTER");
    }
    return invocation;
}

}  // namespace arvendel::sitehost
