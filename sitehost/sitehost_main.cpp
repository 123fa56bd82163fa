// sitehost: a command-line host for the site plug-ins.
#include <iostream>
#include <string>
#include <vector>

#include "commands.h"
#include "process_setup.h"

// PrepareProcess runs first because TerminalText depends on the locale it sets. The program's own
// name, argv[0], is not passed on.
int main(int argc, char** argv) {
    arvendel::sitehost::PrepareProcess();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return arvendel::sitehost::RunSiteHost(arguments, std::cout, std::cerr,
                                           arvendel::sitehost::StandardErrorIsTerminal());
}
