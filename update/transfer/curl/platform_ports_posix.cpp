// Linux platform code: the production transfer ports over libcurl.
#include "curl_http_client.h"
#include "download_url.h"
#include "system_tick_clock.h"

namespace arvendel::transfer {

TransferPorts PlatformTransferPorts(window::MessageBoxes& messageBoxes,
                                    const HttpTimeouts& timeouts,
                                    const std::vector<ConnectRoute>& connectRoutes) {
    return TransferPorts{std::make_shared<CurlHttpClient>(timeouts, connectRoutes),
                         std::make_shared<SystemTickClock>(), &messageBoxes};
}

}  // namespace arvendel::transfer
