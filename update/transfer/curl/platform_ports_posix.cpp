// Linux platform code: the production transfer ports over libcurl.
#include "curl_http_client.h"
#include "download_url.h"
#include "system_tick_clock.h"

namespace arvendel::transfer {

TransferPorts PlatformTransferPorts(window::MessageBoxes& messageBoxes,
                                    const HttpTimeouts& timeouts) {
    return TransferPorts{std::make_shared<CurlHttpClient>(timeouts),
                         std::make_shared<SystemTickClock>(), &messageBoxes};
}

}  // namespace arvendel::transfer
