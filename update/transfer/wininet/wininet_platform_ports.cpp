// Windows platform code: the production transfer ports over WinInet.
#include "download_url.h"
#include "system_tick_clock.h"
#include "wininet_backend.h"

namespace arvendel::transfer {

TransferPorts PlatformTransferPorts(window::MessageBoxes* messageBoxes,
                                    const HttpTimeouts& timeouts,
                                    const std::vector<ConnectRoute>& connectRoutes) {
    // The backend is built without settings because its Open reads routes and limits from the
    // request it is given; the ports carry the configured values instead.
    TransferPorts ports{std::make_shared<WinInetBackend>(), std::make_shared<SystemTickClock>(),
                        messageBoxes};
    ports.connectRoutes = connectRoutes;
    ports.timeouts = timeouts;
    return ports;
}

}  // namespace arvendel::transfer
