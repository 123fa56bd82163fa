// Windows platform code: the HTTP backend over WinInet.
#include "wininet_backend.h"

#include <windows.h>
#include <wininet.h>

#include <limits>
#include <memory>
#include <string>

#include "http_agent.h"
#include "url_split.h"
#include "wininet_error_text.h"

namespace arvendel::transfer {

namespace {

constexpr DWORD kContext = 1;

struct InternetHandleCloser {
    void operator()(void* handle) const { InternetCloseHandle(static_cast<HINTERNET>(handle)); }
};
using InternetHandle = std::unique_ptr<void, InternetHandleCloser>;

// The errors of a server certificate that did not verify.
bool IsCertificateError(DWORD error) {
    switch (error) {
        case ERROR_INTERNET_INVALID_CA:
        case ERROR_INTERNET_SEC_CERT_CN_INVALID:
        case ERROR_INTERNET_SEC_CERT_DATE_INVALID:
        case ERROR_INTERNET_SEC_CERT_ERRORS:
        case ERROR_INTERNET_SEC_CERT_REVOKED:
        case ERROR_INTERNET_SEC_CERT_REV_FAILED:
        case ERROR_INTERNET_SEC_INVALID_CERT:
            return true;
        default:
            return false;
    }
}

[[noreturn]] void ThrowLastError() {
    const DWORD error = GetLastError();
    throw NetworkError(WinInetErrorText(error), IsCertificateError(error));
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

// One request on its own session and connection, which WinInet needs as
// handles of their own; they close with it, the request first.
class WinInetResponse : public HttpResponse {
  public:
    WinInetResponse(InternetHandle session, InternetHandle connection, InternetHandle request,
                    std::string method)
        : session_(std::move(session)),
          connection_(std::move(connection)),
          handle_(std::move(request)),
          method_(std::move(method)) {}

    std::optional<std::uint32_t> Status() override {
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

    std::string HeaderBlock() override {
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
        const std::optional<std::uint32_t> status = Status();
        if (!announced || received_ >= *announced || method_ == "HEAD" ||
            (status && (*status == 204 || *status == 304 || *status < 200))) {
            return;
        }
        throw NetworkError(WinInetErrorText(ERROR_INTERNET_CONNECTION_ABORTED));
    }

    InternetHandle session_;
    InternetHandle connection_;
    InternetHandle handle_;
    std::string method_;
    std::uint64_t received_ = 0;
};

HINTERNET Raw(const InternetHandle& handle) {
    return static_cast<HINTERNET>(handle.get());
}

}  // namespace

bool RoutesTakeHttps() {
    return false;
}

std::unique_ptr<HttpResponse> WinInetBackend::Open(const HttpRequestDescription& request) {
    // A route names where to connect; a proxy would fetch the site itself.
    const DWORD access =
        request.routes.empty() ? INTERNET_OPEN_TYPE_PRECONFIG : INTERNET_OPEN_TYPE_DIRECT;
    InternetHandle session(InternetOpenA(kHttpAgent, access, nullptr, nullptr, 0));
    if (!session) {
        ThrowLastError();
    }
    // A server that accepts and then never answers, or stalls in the body,
    // ends the transfer by a timeout instead of hanging it.
    SetTimeouts(Raw(session), request.limits);

    const UrlParts parts = SplitUrl(request.url);
    const ConnectTarget target = RouteConnection(request.routes, parts.server, parts.port);
    if (parts.secure && target.routed) {
        // WinInet checks the certificate against the name it connects to,
        // which a route replaces: such a request could never be verified.
        throw NetworkError("an https address cannot be routed to another endpoint on Windows");
    }
    InternetHandle connection(InternetConnectA(Raw(session), target.host.c_str(), target.port, "",
                                               "", INTERNET_SERVICE_HTTP, 0, kContext));
    if (!connection) {
        ThrowLastError();
    }
    SetTimeouts(Raw(connection), request.limits);

    // HTTP/1.0 on the request line; redirects are the caller's business. An
    // https address goes over TLS, checked against the system's certificate
    // store; no flag that would let a certificate failure pass is ever set.
    const DWORD flags = INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_NO_AUTO_REDIRECT |
                        (parts.secure ? INTERNET_FLAG_SECURE : 0);
    InternetHandle handle(HttpOpenRequestA(Raw(connection), request.method.c_str(),
                                           parts.object.c_str(), "HTTP/1.0", nullptr, nullptr,
                                           flags, kContext));
    if (!handle) {
        ThrowLastError();
    }
    SetTimeouts(Raw(handle), request.limits);
    if (target.routed) {
        // WinInet names the endpoint it connects to in the Host header; a
        // routed request names the address's own server and port instead.
        const std::string hostLine = "Host: " + HostHeaderValue(parts.server, parts.port);
        if (!HttpAddRequestHeadersA(Raw(handle), hostLine.c_str(), ToDword(hostLine.size()),
                                    HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE)) {
            ThrowLastError();
        }
    }

    std::string body(request.body);
    const std::string headers = RequestHeaderText(request);
    if (!HttpSendRequestA(Raw(handle), headers.empty() ? nullptr : headers.c_str(),
                          ToDword(headers.size()), body.empty() ? nullptr : body.data(),
                          ToDword(body.size()))) {
        ThrowLastError();
    }
    return std::make_unique<WinInetResponse>(std::move(session), std::move(connection),
                                             std::move(handle), request.method);
}

}  // namespace arvendel::transfer
