/*
 * Compares each argument exactly with the two switches and raises one flag per match, so order and
 * repeats make no difference.
 */
#include "launch_options.h"

namespace arvendel::app {

LaunchOptions ParseLaunchOptions(const std::vector<std::string>& arguments) {
    LaunchOptions options;
    for (const std::string& argument : arguments) {
        if (argument == "--version") {
            options.showVersion = true;
        } else if (argument == "--restore-previous") {
            options.restorePrevious = true;
        }
    }
    return options;
}

}  // namespace arvendel::app
