// The program: parses the command line, runs the command, prints its result
// on `out` (text or JSON) and its messages on `err`, and gives the exit
// status.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace arvendel::sitehost {

// `arguments` without the program name. `errIsTerminal`: progress is drawn
// on `err`.
int RunSiteHost(const std::vector<std::string>& arguments, std::ostream& out, std::ostream& err,
                bool errIsTerminal);

}  // namespace arvendel::sitehost
