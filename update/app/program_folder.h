// Where the updater runs from and which host program it starts afterwards.
#pragma once

#include <string>
#include <string_view>

namespace arvendel::app {

// The host program's file name in the program folder.
inline constexpr std::string_view kHostProgramName = "Arvendel.exe";

// The folder part of a program file's full path: everything up to and
// including the last `separator`; empty when there is none.
std::string ProgramFolderOf(std::string_view programPath, char separator);

// The host program file in `programFolder` (which ends in its separator).
std::string HostProgramPath(std::string_view programFolder);

}  // namespace arvendel::app
