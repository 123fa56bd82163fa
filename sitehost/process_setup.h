// What the program needs of the platform around its own process: the
// standard streams and how failures are shown.
#pragma once

#include <string>
#include <string_view>

namespace arvendel::sitehost {

// Makes the process report every failure through its streams, never through a
// dialog of the system's, and writes standard output and standard error byte
// for byte (no line-end translation), so both builds print the same bytes.
void PrepareProcess();

// Whether standard error is a terminal (where progress is drawn).
bool StandardErrorIsTerminal();

// The text output, given in the sites' Windows-1252, in the encoding that the
// user's terminal shows: on Linux the locale's character set (PrepareProcess
// takes the locale from the environment), on Windows the bytes as they are.
std::string TerminalText(std::string_view windows1252);

// Gives the file at `path`, which the program wrote, the permissions of any
// file that the user creates there: on Linux 0666 less the umask (a download
// starts as the user's alone), on Windows the folder's, which it already has.
void GiveUsualPermissions(const std::string& path);

}  // namespace arvendel::sitehost
