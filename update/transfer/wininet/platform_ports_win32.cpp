// Windows platform code: the production transfer ports over WinInet.
#include "download_url.h"
#include "system_tick_clock.h"
#include "wininet_http_client.h"

namespace arvendel::transfer {

TransferPorts PlatformTransferPorts(window::MessageBoxes& messageBoxes,
                                    const HttpTimeouts& timeouts,
                                    const std::vector<ConnectRoute>& connectRoutes) {
    return TransferPorts{std::make_shared<WinInetHttpClient>(timeouts, connectRoutes),
                         std::make_shared<SystemTickClock>(), &messageBoxes};
}

}  // namespace arvendel::transfer
