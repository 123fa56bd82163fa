// What Update is asked to do by its command line. Scripts and installers
// start it; an argument it does not know is ignored, so that an older Update
// started by a newer installer still updates.
#pragma once

#include <string>
#include <vector>

namespace arvendel::app {

struct LaunchOptions {
    // --version: show what was built in and end, touching nothing.
    bool showVersion = false;
    // --restore-previous: put the previous version back.
    bool restorePrevious = false;
};

// The options in `arguments` (the program's name not among them).
LaunchOptions ParseLaunchOptions(const std::vector<std::string>& arguments);

}  // namespace arvendel::app
