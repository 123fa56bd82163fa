// Windows platform code: HttpClient over WinInet.
#pragma once

#include <vector>

#include "connect_route.h"
#include "http_client.h"

namespace arvendel::transfer {

// Holds only settings; the WinInet handle belongs to the session that OpenSession returns. That
// session copies the timeouts and routes, so it does not refer back to this object.
class WinInetHttpClient : public HttpClient {
  public:
    explicit WinInetHttpClient(const HttpTimeouts& timeouts,
                               std::vector<ConnectRoute> connectRoutes = {})
        : timeouts_(timeouts), connectRoutes_(std::move(connectRoutes)) {}
    std::unique_ptr<HttpSession> OpenSession() override;

  private:
    HttpTimeouts timeouts_;
    std::vector<ConnectRoute> connectRoutes_;
};

}  // namespace arvendel::transfer
