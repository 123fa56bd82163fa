// Windows platform code: HttpClient over WinInet.
#include "wininet_http_client.h"

#include <windows.h>
#include <wininet.h>

#include <limits>
#include <memory>
#include <string>

#include "http_agent.h"
#include "wininet_error_text.h"

namespace arvendel::transfer {

namespace {

constexpr DWORD kContext = 1;

struct InternetHandleCloser {
    void operator()(void* handle) const { InternetCloseHandle(static_cast<HINTERNET>(handle)); }
};
using InternetHandle = std::unique_ptr<void, InternetHandleCloser>;

[[noreturn]] void ThrowLastError() {
    const DWORD error = GetLastError();
    throw NetworkError(WinInetErrorText(error));
}

DWORD ToDword(std::size_t size) {
    if (size > std::numeric_limits<DWORD>::max()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        ThrowLastError();
    }
    return static_cast<DWORD>(size);
}

std::optional<std::uint32_t> QueryNumber(HINTERNET request, DWORD info) {
    DWORD value = 0;
    DWORD length = sizeof value;
    if (!HttpQueryInfoA(request, info | HTTP_QUERY_FLAG_NUMBER, &value, &length, nullptr)) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

void SetTimeout(HINTERNET handle, DWORD option, std::chrono::milliseconds timeout) {
    DWORD milliseconds = static_cast<DWORD>(timeout.count());
    if (!InternetSetOptionA(handle, option, &milliseconds, sizeof milliseconds)) {
        ThrowLastError();
    }
}

// Every handle gets the timeouts itself rather than relying on inheritance
// from the session, which not every WinInet implementation provides.
void SetTimeouts(HINTERNET handle, const HttpTimeouts& timeouts) {
    SetTimeout(handle, INTERNET_OPTION_CONNECT_TIMEOUT, timeouts.connect);
    SetTimeout(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, timeouts.receive);
}

class WinInetRequest : public HttpRequest {
  public:
    WinInetRequest(InternetHandle handle, std::string method)
        : handle_(std::move(handle)), method_(std::move(method)) {}

    bool Send(std::string_view headers, std::string_view body) override {
        const std::string headerText(headers);
        std::string bodyData(body);
        if (!HttpSendRequestA(Handle(), headerText.empty() ? nullptr : headerText.c_str(),
                              ToDword(headerText.size()),
                              bodyData.empty() ? nullptr : bodyData.data(),
                              ToDword(bodyData.size()))) {
            ThrowLastError();
        }
        return true;
    }

    std::optional<std::uint32_t> StatusCode() override {
        return QueryNumber(Handle(), HTTP_QUERY_STATUS_CODE);
    }

    std::optional<std::uint32_t> ContentLength() override {
        return QueryNumber(Handle(), HTTP_QUERY_CONTENT_LENGTH);
    }

    std::size_t Read(char* buffer, std::size_t size) override {
        // A plain read waits until the whole size has arrived; asking first
        // what is there hands over each piece as it comes, so a stalled or
        // broken response keeps every byte that did arrive.
        DWORD available = 0;
        if (!InternetQueryDataAvailable(Handle(), &available, 0, 0)) {
            ThrowLastError();
        }
        if (available == 0) {
            ThrowIfCutShort();
            return 0;
        }
        DWORD read = 0;
        const DWORD wanted = available < ToDword(size) ? available : ToDword(size);
        if (!InternetReadFile(Handle(), buffer, wanted, &read)) {
            ThrowLastError();
        }
        if (read == 0) {
            ThrowIfCutShort();
        }
        received_ += read;
        return read;
    }

    std::string RawHeaders() override {
        // The usual block fits the first try; a longer one is fetched whole,
        // with the room the first query reports.
        std::string block(4096, '\0');
        DWORD length = static_cast<DWORD>(block.size());
        if (!HttpQueryInfoA(Handle(), HTTP_QUERY_RAW_HEADERS_CRLF, block.data(), &length,
                            nullptr)) {
            if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
                return {};
            }
            block.assign(length + 1, '\0');
            length = static_cast<DWORD>(block.size());
            if (!HttpQueryInfoA(Handle(), HTTP_QUERY_RAW_HEADERS_CRLF, block.data(), &length,
                                nullptr)) {
                return {};
            }
        }
        block.resize(length < block.size() ? length : block.size());
        return block;
    }

  private:
    HINTERNET Handle() const { return static_cast<HINTERNET>(handle_.get()); }

    // WinInet ends a body at an orderly close even when fewer bytes came than
    // the response announced; that is a broken transfer, not a complete one.
    // Responses that carry no body (to HEAD, 204, 304) are exempt.
    void ThrowIfCutShort() {
        const std::optional<std::uint32_t> announced = ContentLength();
        const std::optional<std::uint32_t> status = StatusCode();
        if (!announced || received_ >= *announced || method_ == "HEAD" ||
            (status && (*status == 204 || *status == 304 || *status < 200))) {
            return;
        }
        throw NetworkError(WinInetErrorText(ERROR_INTERNET_CONNECTION_ABORTED));
    }

    InternetHandle handle_;
    std::string method_;
    std::uint64_t received_ = 0;
};

class WinInetConnection : public HttpConnection {
  public:
    // `hostLine`: a "Host: " line that replaces WinInet's own, for a
    // connection routed elsewhere than its address names; empty for none.
    WinInetConnection(InternetHandle handle, const HttpTimeouts& timeouts, std::string hostLine)
        : handle_(std::move(handle)), timeouts_(timeouts), hostLine_(std::move(hostLine)) {}

    std::unique_ptr<HttpRequest> OpenRequest(std::string_view method,
                                             std::string_view object) override {
        const std::string methodText(method);
        const std::string objectText(object);
        // HTTP/1.0 on the request line; redirects are the caller's business.
        InternetHandle request(HttpOpenRequestA(
            static_cast<HINTERNET>(handle_.get()), methodText.c_str(), objectText.c_str(),
            "HTTP/1.0", nullptr, nullptr,
            INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_NO_AUTO_REDIRECT, kContext));
        if (!request) {
            ThrowLastError();
        }
        SetTimeouts(static_cast<HINTERNET>(request.get()), timeouts_);
        if (!hostLine_.empty() &&
            !HttpAddRequestHeadersA(static_cast<HINTERNET>(request.get()), hostLine_.c_str(),
                                    ToDword(hostLine_.size()),
                                    HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE)) {
            ThrowLastError();
        }
        return std::make_unique<WinInetRequest>(std::move(request), methodText);
    }

  private:
    InternetHandle handle_;
    HttpTimeouts timeouts_;
    std::string hostLine_;
};

class WinInetSession : public HttpSession {
  public:
    WinInetSession(InternetHandle handle, const HttpTimeouts& timeouts,
                   const std::vector<ConnectRoute>& connectRoutes)
        : handle_(std::move(handle)), timeouts_(timeouts), connectRoutes_(connectRoutes) {}

    std::unique_ptr<HttpConnection> Connect(std::string_view server, std::uint16_t port) override {
        const ConnectTarget target = RouteConnection(connectRoutes_, server, port);
        InternetHandle connection(InternetConnectA(static_cast<HINTERNET>(handle_.get()),
                                                   target.host.c_str(), target.port, "", "",
                                                   INTERNET_SERVICE_HTTP, 0, kContext));
        if (!connection) {
            ThrowLastError();
        }
        SetTimeouts(static_cast<HINTERNET>(connection.get()), timeouts_);
        // WinInet names the endpoint it connects to in the Host header; a
        // routed request names the address's own server and port instead.
        std::string hostLine =
            target.routed ? "Host: " + HostHeaderValue(server, port) : std::string();
        return std::make_unique<WinInetConnection>(std::move(connection), timeouts_,
                                                   std::move(hostLine));
    }

  private:
    InternetHandle handle_;
    HttpTimeouts timeouts_;
    std::vector<ConnectRoute> connectRoutes_;
};

}  // namespace

std::unique_ptr<HttpSession> WinInetHttpClient::OpenSession() {
    // A route names where to connect; a proxy would fetch the site itself.
    const DWORD access =
        connectRoutes_.empty() ? INTERNET_OPEN_TYPE_PRECONFIG : INTERNET_OPEN_TYPE_DIRECT;
    InternetHandle session(InternetOpenA(kHttpAgent, access, nullptr, nullptr, 0));
    if (!session) {
        ThrowLastError();
    }
    // A server that accepts and then never answers, or stalls in the body,
    // ends the transfer by a timeout instead of hanging it.
    SetTimeouts(static_cast<HINTERNET>(session.get()), timeouts_);
    return std::make_unique<WinInetSession>(std::move(session), timeouts_, connectRoutes_);
}

}  // namespace arvendel::transfer
