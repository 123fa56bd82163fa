// The command line of sitehost: one command, its operands and the options,
// which may stand anywhere after the program name ("--" ends them).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "connect_route.h"

namespace arvendel::sitehost {

enum class Command { Help, Info, Lyrics, Covers, SearchCovers, Image, Parse };

struct Invocation {
    Command command = Command::Help;
    // The operands after the command word: PLUGIN first.
    std::vector<std::string> operands;
    bool json = false;
    bool verbose = false;
    bool list = false;
    int pages = 1;
    std::string output;
    std::vector<transfer::ConnectRoute> connectRoutes;
};

// HostFailure (kExitUsage) saying what is wrong with the arguments.
Invocation ParseCommandLine(const std::vector<std::string>& arguments);

// The word that names `command` on the command line ("help" for Help).
const char* CommandWord(Command command);

// The text of --help: the commands, options, exit statuses and the JSON form.
const char* HelpText();

}  // namespace arvendel::sitehost
