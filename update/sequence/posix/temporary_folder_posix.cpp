// Linux platform code: the temporary folder is $TMPDIR, else /tmp.
#include <cstdlib>

#include "package_file.h"

namespace arvendel::sequence {

std::string TemporaryFolder() {
    const char* variable = std::getenv("TMPDIR");
    std::string folder = variable != nullptr && *variable != '\0' ? variable : "/tmp";
    if (folder.back() != '/') {
        folder.push_back('/');
    }
    return folder;
}

}  // namespace arvendel::sequence
