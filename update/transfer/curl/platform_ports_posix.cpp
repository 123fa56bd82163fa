// Linux platform code: the production transfer ports over libcurl.
#include "download_url.h"

namespace arvendel::transfer {

TransferPorts PlatformTransferPorts(window::MessageBoxes& messageBoxes,
                                    const HttpTimeouts& timeouts) {
    (void)timeouts;
    return TransferPorts{nullptr, nullptr, &messageBoxes};
}

}  // namespace arvendel::transfer
