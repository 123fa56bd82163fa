// Linux platform code: the libcurl backend takes the system's proxy settings
// from the standard environment (http_proxy, no_proxy), except for routed
// connections, which go where their route says.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

#include "download_url.h"
#include "http_test_server.h"
#include "window_recorder.h"

namespace arvendel::transfer {
namespace {

using testsupport::HttpResponse;
using testsupport::HttpTestServer;

// Sets an environment variable for the lifetime of the object.
class ScopedEnvironment {
  public:
    // The old value is copied because setenv may invalidate the pointer that getenv returned. The
    // name is kept as a pointer, so it must outlive the object, as a literal does.
    ScopedEnvironment(const char* name, const std::string& value) : name_(name) {
        if (const char* old = ::getenv(name)) {
            previous_ = old;
        }
        ::setenv(name, value.c_str(), 1);
    }
    // A variable that was not set before is removed again, since an empty value is not the same as
    // none for a program that reads it.
    ~ScopedEnvironment() {
        if (previous_) {
            ::setenv(name_, previous_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }

  private:
    const char* name_;
    std::optional<std::string> previous_;
};

class CurlProxyTest : public ::testing::Test {
  protected:
    // Without a target path the transfer runs in memory mode and the text begins with the header
    // block, which is why the tests compare just its end.
    std::string Fetch(const std::string& url) {
        DownloadRequest request;
        request.url = url;
        return DownloadUrl(request, PlatformTransferPorts(&window_.messageBoxes())).text;
    }

    window::WindowRecorder window_;
};

TEST_F(CurlProxyTest, RequestsGoThroughTheProxyNamedByHttpProxy) {
    HttpTestServer proxy;
    proxy.Enqueue({HttpResponse("HTTP/1.0 200 OK", {"Content-Length: 2"}, "ok")});
    const ScopedEnvironment viaProxy("http_proxy", proxy.Url(""));
    const ScopedEnvironment noBypass("no_proxy", "");
    EXPECT_THAT(Fetch("http://update.arvendel.example/download.php?id=1"),
                ::testing::EndsWith("ok"));
    ASSERT_EQ(proxy.Requests().size(), 1u);
    // A client sends a proxy the full address in the request line, where a server addressed
    // directly gets the path alone; this tells the two ways apart.
    EXPECT_THAT(
        proxy.Requests()[0],
        ::testing::StartsWith("GET http://update.arvendel.example/download.php?id=1 HTTP/1.0\r\n"));
}

TEST_F(CurlProxyTest, HostsNamedByNoProxyAreReachedDirectly) {
    HttpTestServer server;
    server.Enqueue({HttpResponse("HTTP/1.0 200 OK", {"Content-Length: 6"}, "direct")});
    // Nobody listens on the proxy's port, so a request sent there would fail and the expected body
    // proves a direct connection.
    const ScopedEnvironment viaProxy(
        "http_proxy", "http://127.0.0.1:" + std::to_string(HttpTestServer::RefusedPort()));
    const ScopedEnvironment bypass("no_proxy", "127.0.0.1");
    EXPECT_THAT(Fetch(server.Url("/download.php?id=1")), ::testing::EndsWith("direct"));
    EXPECT_THAT(server.Requests()[0], ::testing::StartsWith("GET /download.php?id=1 HTTP/1.0\r\n"));
}

TEST_F(CurlProxyTest, ARoutedConnectionBypassesTheProxy) {
    HttpTestServer server;
    server.Enqueue({HttpResponse("HTTP/1.0 200 OK", {"Content-Length: 6"}, "routed")});
    const ScopedEnvironment viaProxy(
        "http_proxy", "http://127.0.0.1:" + std::to_string(HttpTestServer::RefusedPort()));
    const ScopedEnvironment noBypass("no_proxy", "");
    // The address in this test names no port, so the route has to be given for port 80, the
    // default of http. Dereferencing the parsed route relies on its text being well formed.
    const std::vector<ConnectRoute> routes = {
        *ParseConnectRoute("www.site.example:80:127.0.0.1:" + std::to_string(server.port()))};
    DownloadRequest request;
    request.url = "http://www.site.example/list.php";
    EXPECT_THAT(
        DownloadUrl(request, PlatformTransferPorts(&window_.messageBoxes(), {}, routes)).text,
        ::testing::EndsWith("routed"));
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_THAT(server.Requests()[0], ::testing::StartsWith("GET /list.php HTTP/1.0\r\n"));
}

}  // namespace
}  // namespace arvendel::transfer
