// Windows platform code: the HTTP backend over WinInet.
#pragma once

#include "http_backend.h"

namespace arvendel::transfer {

class WinInetBackend : public HttpBackend {
  public:
    std::unique_ptr<HttpResponse> Open(const HttpRequestDescription& request) override;
};

}  // namespace arvendel::transfer
