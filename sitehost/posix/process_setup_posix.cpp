// Linux platform code: the process's standard streams.
#include <unistd.h>

#include "process_setup.h"

namespace arvendel::sitehost {

void PrepareProcess() {}

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

}  // namespace arvendel::sitehost
