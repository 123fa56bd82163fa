// Linux platform code: the HTTP backend over libcurl.
#pragma once

#include "http_backend.h"

namespace arvendel::transfer {

class CurlBackend : public HttpBackend {
  public:
    CurlBackend();
    std::unique_ptr<HttpResponse> Open(const HttpRequestDescription& request) override;
};

}  // namespace arvendel::transfer
