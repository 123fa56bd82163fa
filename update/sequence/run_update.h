// The update worker: download the package, check and install it, and tell the
// dialog how the update ended.
#pragma once

#include <string>

#include "update_job.h"
#include "update_log.h"

namespace arvendel::transfer {
struct TransferPorts;
}

namespace arvendel::sequence {

// What the worker needs beyond the job record: the transfer engine's ports,
// the package's address and signing key, and the temporary folder that
// receives the package.
struct UpdateEnvironment {
    // Borrowed; must outlive the worker. Null: nothing is downloaded, and the
    // installation takes whatever package lies in the temporary folder.
    const transfer::TransferPorts* transferPorts = nullptr;
    // The package's http or https address.
    std::string packageUrl;
    // The publisher's Ed25519 public key, 64 hex digits.
    std::string packageKey;
    // The user's temporary folder, ending in the platform's separator.
    std::string temporaryFolder;
    // Borrowed; may be null. The run notes its address, the download's
    // outcome and how the installation ended.
    UpdateLog* log = nullptr;
};

// The build's package address and key, the platform's temporary folder, and
// the given transfer ports (borrowed, as above).
UpdateEnvironment ProductionUpdateEnvironment(const transfer::TransferPorts& transferPorts);

// The worker's thread procedure: 1 after a successful update, 0 after a failed
// one. `job` stays valid while the worker runs.
unsigned RunUpdate(UpdateJob* job, const UpdateEnvironment& environment);

}  // namespace arvendel::sequence
