// What the program needs of the platform around its own process: the
// standard streams and how failures are shown.
#pragma once

namespace arvendel::sitehost {

// Makes the process report every failure through its streams, never through a
// dialog of the system's, and writes standard output and standard error byte
// for byte (no line-end translation), so both builds print the same bytes.
void PrepareProcess();

// Whether standard error is a terminal (where progress is drawn).
bool StandardErrorIsTerminal();

}  // namespace arvendel::sitehost
