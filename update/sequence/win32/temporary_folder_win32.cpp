// Windows platform code: the temporary folder as GetTempPathA reports it.
#include <windows.h>

#include "package_file.h"

namespace arvendel::sequence {

std::string TemporaryFolder() {
    char buffer[MAX_PATH];
    const DWORD length = GetTempPathA(MAX_PATH, buffer);
    std::string folder = length > 0 && length < MAX_PATH ? std::string(buffer, length) : ".\\";
    if (folder.back() != '\\' && folder.back() != '/') {
        folder.push_back('\\');
    }
    return folder;
}

}  // namespace arvendel::sequence
