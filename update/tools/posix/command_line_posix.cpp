// Linux platform code: the arguments are bytes already, as the file system takes them.
#include "command_line.h"

namespace arvendel::tools {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

}  // namespace arvendel::tools
