// The tool's command-line arguments, in UTF-8 on every system, so that a
// path passes unchanged to the file functions.
#pragma once

#include <string>
#include <vector>

namespace arvendel::tools {

// The arguments after the program name.
std::vector<std::string> CommandLineArguments(int argc, char** argv);

}  // namespace arvendel::tools
