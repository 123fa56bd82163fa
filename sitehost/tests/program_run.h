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

// Throws std::runtime_error when the program cannot be started. On Linux the
// program runs in the locale C.UTF-8 whatever the tests' own, so that its text
// output is the same on every machine.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments);

// "\xe9" of a site's text as the program's text output writes it in these
// runs: UTF-8 under the Linux runs' locale, the sites' own byte on Windows.
extern const char kTextEAcute[];

// Whether the file at `path` has the permissions of any file that the user
// creates there (Linux: 0666 less the umask; Windows: not read-only).
bool HasUsualPermissions(const std::string& path);

}  // namespace arvendel::sitehost::testing
