// Windows platform code: the arguments from the UTF-16 command line, so that
// a path outside the ANSI code page still reaches the file functions.
#include <windows.h>

#include <shellapi.h>

#include "command_line.h"
#include "wide_text.h"

namespace arvendel::tools {

std::vector<std::string> CommandLineArguments(int argc, char** argv) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) {
        return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
    }
    std::vector<std::string> arguments;
    for (int index = 1; index < count; ++index) {
        arguments.push_back(Utf8Text(wide[index]));
    }
    LocalFree(wide);
    return arguments;
}

}  // namespace arvendel::tools
