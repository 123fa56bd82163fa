// Windows platform code: the production transfer ports over WinInet.
#include "download_url.h"
#include "system_tick_clock.h"
#include "wininet_http_client.h"

namespace arvendel::transfer {

TransferPorts PlatformTransferPorts(window::MessageBoxes& messageBoxes,
                                    const HttpTimeouts& timeouts) {
    return TransferPorts{std::make_shared<WinInetHttpClient>(timeouts),
                         std::make_shared<SystemTickClock>(), &messageBoxes};
}

}  // namespace arvendel::transfer
