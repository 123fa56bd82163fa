// Linux platform code: the production transfer ports over libcurl.
#include "curl_backend.h"
#include "download_url.h"
#include "system_tick_clock.h"

namespace arvendel::transfer {

TransferPorts PlatformTransferPorts(window::MessageBoxes* messageBoxes,
                                    const HttpTimeouts& timeouts,
                                    const std::vector<ConnectRoute>& connectRoutes) {
    // The braces fill backend, clock and messageBoxes in the order TransferPorts declares them;
    // readBufferLimit keeps its default, SIZE_MAX.
    TransferPorts ports{std::make_shared<CurlBackend>(), std::make_shared<SystemTickClock>(),
                        messageBoxes};
    // Copied, so the caller's list and timeouts may go away once this returns.
    ports.connectRoutes = connectRoutes;
    ports.timeouts = timeouts;
    return ports;
}

}  // namespace arvendel::transfer
