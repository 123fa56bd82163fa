// Runs a program to its end with its standard output and standard error
// captured, as a shell would: the end-to-end tests run sitehost this way.
#pragma once

#include <string>
#include <vector>

namespace arvendel::sitehost::testing {

struct ProgramRun {
    int exitStatus = -1;
    std::string out;
    std::string err;
};

// Throws std::runtime_error when the program cannot be started.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments);

}  // namespace arvendel::sitehost::testing
