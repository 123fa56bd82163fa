#include "run_update.h"

#include "update_settings.h"

namespace arvendel::sequence {

UpdateEnvironment ProductionUpdateEnvironment(const transfer::TransferPorts& transferPorts) {
    UpdateEnvironment environment;
    environment.transferPorts = &transferPorts;
    environment.packageUrl = ARVENDEL_PACKAGE_URL;
    environment.packageKey = ARVENDEL_PACKAGE_KEY;
    return environment;
}

unsigned RunUpdate(UpdateJob* job, const UpdateEnvironment& environment) {
    (void)job;
    (void)environment;
    return 0;
}

}  // namespace arvendel::sequence
