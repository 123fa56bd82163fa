// Windows platform code: the system's text for a WinInet error.
#pragma once

#include <windows.h>

#include <string>

namespace arvendel::transfer {

// The message of wininet.dll's message table (or the system's) for the error,
// without its line end; the server's own text for an extended error.
std::string WinInetErrorText(DWORD error);

}  // namespace arvendel::transfer
