#include "download_url.h"

namespace arvendel::transfer {

std::string DownloadUrl(DownloadRequest request, const TransferPorts& ports) {
    (void)request;
    (void)ports;
    return {};
}

void DownloadUrlDiscardText(DownloadRequest request, const TransferPorts& ports) {
    DownloadUrl(std::move(request), ports);
}

}  // namespace arvendel::transfer
