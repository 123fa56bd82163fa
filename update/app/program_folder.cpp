/*
 * Keeps the separator at the folder's end, so that the host's path comes from plain appending: "/"
 * gives "/Arvendel.exe".
 */
#include "program_folder.h"

namespace arvendel::app {

std::string ProgramFolderOf(std::string_view programPath, char separator) {
    const auto last = programPath.rfind(separator);
    if (last == std::string_view::npos) {
        return {};
    }
    return std::string(programPath.substr(0, last + 1));
}

std::string HostProgramPath(std::string_view programFolder) {
    std::string path(programFolder);
    path += kHostProgramName;
    return path;
}

}  // namespace arvendel::app
