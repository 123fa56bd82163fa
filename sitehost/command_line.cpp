#include "command_line.h"

#include <algorithm>

#include "exit_status.h"

namespace arvendel::sitehost {

namespace {

struct CommandForm {
    const char* word;
    Command command;
    // The operands after the word; `atLeast` for parse's free arguments.
    std::size_t operands;
    bool atLeast;
    bool fetches;
    const char* synopsis;
};

constexpr CommandForm kForms[] = {
    {"info", Command::Info, 1, false, false, "info PLUGIN"},
    {"lyrics", Command::Lyrics, 3, false, true, "lyrics PLUGIN ARTIST TITLE [--list]"},
    {"covers", Command::Covers, 2, false, true, "covers PLUGIN LETTER [--pages N]"},
    {"search-covers", Command::SearchCovers, 2, false, true,
     "search-covers PLUGIN TEXT [--pages N]"},
    {"image", Command::Image, 2, false, true, "image PLUGIN SCAN_ID --output FILE"},
    {"parse", Command::Parse, 3, true, false, "parse PLUGIN EXPORT PAGE_FILE [ARGS...]"},
};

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
    for (const CommandForm& form : kForms) {
        if (form.command == command) {
            return form.word;
        }
    }
    return "help";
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
        if (optionsEnded || argument.size() < 2 || argument[0] != '-') {
            words.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            invocation.command = Command::Help;
            return invocation;
        }
        // "--name value" or "--name=value".
        const std::size_t equals = argument.find('=');
        const std::string name = argument.substr(0, equals);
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
            invocation.connectRoutes.push_back(*parsed);
            connectGiven = true;
        } else {
            Usage("unknown option " + name);
        }
    }

    if (words.empty()) {
        Usage("no command given");
    }
    const auto form = std::find_if(std::begin(kForms), std::end(kForms),
                                   [&](const CommandForm& f) { return words[0] == f.word; });
    if (form == std::end(kForms)) {
        Usage("unknown command '" + words[0] + "'");
    }
    invocation.command = form->command;
    invocation.operands.assign(words.begin() + 1, words.end());
    const std::size_t count = invocation.operands.size();
    if (count < form->operands || (!form->atLeast && count > form->operands)) {
        Usage(std::string("usage: sitehost ") + form->synopsis);
    }
    const auto onlyFor = [&](bool given, const char* option, Command command) {
        if (given && invocation.command != command) {
            Usage(std::string(option) + " does not go with the " + form->word + " command");
        }
    };
    onlyFor(invocation.list, "--list", Command::Lyrics);
    onlyFor(outputGiven, "--output", Command::Image);
    if (pagesGiven && invocation.command != Command::Covers &&
        invocation.command != Command::SearchCovers) {
        Usage(std::string("--pages does not go with the ") + form->word + " command");
    }
    if ((connectGiven || invocation.verbose) && !form->fetches) {
        Usage(std::string(connectGiven ? "--connect-to" : "--verbose") + " does not go with the " +
              form->word + " command, which fetches nothing");
    }
    if (invocation.command == Command::Image && !outputGiven) {
        Usage(std::string("usage: sitehost ") + form->synopsis);
    }
    if ((invocation.command == Command::Covers) && invocation.operands[1].empty()) {
        Usage("covers needs a LETTER");
    }
    return invocation;
}

}  // namespace arvendel::sitehost
