// Windows platform code: the process's standard streams and error mode, its
// text output and the files it writes.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

#include "process_setup.h"

namespace arvendel::sitehost {

void PrepareProcess() {
    // A plug-in that cannot be loaded, or a drive that is not ready, is
    // reported by the program itself; the system shows no box for it.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

std::string TerminalText(std::string_view windows1252) {
    // The sites' code page is the system's own here.
    return std::string(windows1252);
}

void GiveUsualPermissions(const std::string&) {}

bool StandardErrorIsTerminal() {
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

}  // namespace arvendel::sitehost
