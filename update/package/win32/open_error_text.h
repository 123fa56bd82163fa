// Windows platform code: why a file did not open.
#pragma once

#include <windows.h>

#include <string>

#include "win32_error.h"

namespace arvendel::sequence {

// The system's text, except for a missing file or folder: that one reads the
// same on every version of the system.
inline std::string OpenErrorText(DWORD error) {
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) {
        return "there is no such file";
    }
    return SystemErrorText(error);
}

}  // namespace arvendel::sequence
