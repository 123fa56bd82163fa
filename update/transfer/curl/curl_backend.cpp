// Linux platform code: the HTTP backend over libcurl.
#include "curl_backend.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "http_agent.h"
#include "text_case.h"
#include "url_split.h"

namespace arvendel::transfer {

namespace {

using Clock = std::chrono::steady_clock;

// curl's receive buffer, and how much received data may wait to be read
// before curl is paused.
constexpr long kReceiveBuffer = 256 * 1024;
constexpr std::size_t kPendingLimit = 512 * 1024;

struct EasyCleanup {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct MultiCleanup {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
};
struct SlistFree {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// The status code of a status line "HTTP/1.1 200 OK"; 0 when there is none.
long StatusOfLine(std::string_view line) {
    const std::size_t space = line.find(' ');
    if (space == std::string_view::npos || line.size() < space + 4) {
        return 0;
    }
    long code = 0;
    for (std::size_t i = space + 1; i < space + 4; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(line[i]))) {
            return 0;
        }
        code = code * 10 + (line[i] - '0');
    }
    return code;
}

// One request on its own easy handle, driven through a multi handle so that
// the body is pulled piece by piece: curl runs only while the engine waits for
// data, what it delivers waits in a bounded buffer, and beyond that bound the
// delivery is paused.
class CurlRequest : public HttpResponse {
  public:
    // `connectTo`: curl's "HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT" entry
    // for a routed connection, empty for none.
    CurlRequest(std::string url, bool secure, std::string method, const HttpTimeouts& timeouts,
                std::string connectTo)
        : secure_(secure),
          url_(std::move(url)),
          method_(std::move(method)),
          timeouts_(timeouts),
          connectTo_(std::move(connectTo)) {}

    ~CurlRequest() override {
        if (added_) {
            curl_multi_remove_handle(multi_.get(), easy_.get());
        }
    }

    // Sends the request and waits for the response's header block.
    void Send(std::string_view headers, std::string_view body) {
        easy_.reset(curl_easy_init());
        multi_.reset(curl_multi_init());
        if (!easy_ || !multi_) {
            throw NetworkError(curl_easy_strerror(CURLE_OUT_OF_MEMORY));
        }
        Configure(headers, body);
        if (curl_multi_add_handle(multi_.get(), easy_.get()) != CURLM_OK) {
            throw NetworkError(curl_easy_strerror(CURLE_FAILED_INIT));
        }
        added_ = true;
        waitStart_ = Clock::now();
        while (!headersDone_ && !done_) {
            Drive();
        }
        if (!headersDone_) {
            ThrowFailure();
        }
    }

    std::optional<std::uint32_t> Status() override {
        return status_ > 0 ? std::optional<std::uint32_t>(static_cast<std::uint32_t>(status_))
                           : std::nullopt;
    }

    std::optional<std::uint32_t> ContentLength() override {
        curl_off_t length = -1;
        if (curl_easy_getinfo(easy_.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) !=
                CURLE_OK ||
            length < 0 || length > static_cast<curl_off_t>(UINT32_MAX)) {
            return std::nullopt;
        }
        return static_cast<std::uint32_t>(length);
    }

    std::size_t Read(char* buffer, std::size_t size) override {
        if (method_ == "HEAD") {
            // A HEAD response has no body, whatever length it announces. The
            // method is sent by name (not as curl's HEAD) so that a body given
            // with the request goes out as on every other method.
            return 0;
        }
        readingBody_ = true;
        waitStart_ = Clock::now();
        while (pendingOffset_ == pending_.size()) {
            if (done_) {
                if (result_ != CURLE_OK) {
                    ThrowFailure();
                }
                return 0;
            }
            Drive();
        }
        const std::size_t count = std::min(size, pending_.size() - pendingOffset_);
        std::memcpy(buffer, pending_.data() + pendingOffset_, count);
        pendingOffset_ += count;
        return count;
    }

    std::string HeaderBlock() override { return rawHeaders_; }

  private:
    template <typename T>
    void Set(CURLoption option, T value) {
        if (curl_easy_setopt(easy_.get(), option, value) != CURLE_OK) {
            throw NetworkError(curl_easy_strerror(CURLE_FAILED_INIT));
        }
    }

    void Configure(std::string_view headers, std::string_view body) {
        Set(CURLOPT_ERRORBUFFER, errorBuffer_);
        Set(CURLOPT_URL, url_.c_str());
        // The object goes out as given; http and https are spoken, and a
        // redirect comes back to the caller as it is.
        Set(CURLOPT_PATH_AS_IS, 1L);
        Set(CURLOPT_PROTOCOLS_STR, "http,https");
        if (secure_) {
            // The peer and its name are always checked; nothing turns that
            // off. The system's trust store, unless the environment names
            // another bundle or folder (Debian's libcurl reads neither
            // variable itself).
            Set(CURLOPT_SSL_VERIFYPEER, 1L);
            Set(CURLOPT_SSL_VERIFYHOST, 2L);
            if (const char* file = std::getenv("SSL_CERT_FILE"); file != nullptr && *file != '\0') {
                Set(CURLOPT_CAINFO, file);
            }
            if (const char* folder = std::getenv("SSL_CERT_DIR");
                folder != nullptr && *folder != '\0') {
                Set(CURLOPT_CAPATH, folder);
            }
        }
        Set(CURLOPT_FOLLOWLOCATION, 0L);
        Set(CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
        Set(CURLOPT_USERAGENT, kHttpAgent);
        Set(CURLOPT_NOSIGNAL, 1L);
        Set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts_.connect.count()));
        Set(CURLOPT_BUFFERSIZE, kReceiveBuffer);
        Set(CURLOPT_HEADERFUNCTION, &CurlRequest::OnHeader);
        Set(CURLOPT_HEADERDATA, this);
        Set(CURLOPT_WRITEFUNCTION, &CurlRequest::OnBody);
        Set(CURLOPT_WRITEDATA, this);
        Set(CURLOPT_PREREQFUNCTION, &CurlRequest::OnConnected);
        Set(CURLOPT_PREREQDATA, this);
        if (!connectTo_.empty()) {
            // The address, and with it the Host header, stays as it is; only
            // the connection goes elsewhere.
            curl_slist* route = curl_slist_append(nullptr, connectTo_.c_str());
            if (route == nullptr) {
                throw NetworkError(curl_easy_strerror(CURLE_OUT_OF_MEMORY));
            }
            connectToList_.reset(route);
            Set(CURLOPT_CONNECT_TO, connectToList_.get());
            // A route names where to connect; a proxy would fetch the site itself.
            Set(CURLOPT_NOPROXY, "*");
        }

        // The extra header text goes out line by line as given; curl's own
        // lines of the same name give way to it (so "User-Agent:" replaces the
        // agent). curl's additions that the request would otherwise not carry
        // are taken out again.
        bool hasContentType = false;
        std::string_view rest = headers;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
            if (!line.empty() && line.back() == '\r') {
                line.remove_suffix(1);
            }
            if (line.empty()) {
                continue;
            }
            hasContentType = hasContentType || StartsWithNoCase(line, "content-type:");
            AppendHeader(std::string(line));
        }
        AppendHeader("Accept:");

        if (!body.empty() || method_ == "POST") {
            if (!hasContentType) {
                AppendHeader("Content-Type:");
            }
            Set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            body_.assign(body);
            Set(CURLOPT_POSTFIELDS, body_.c_str());
        }
        if (method_ != "GET" || !body.empty()) {
            Set(CURLOPT_CUSTOMREQUEST, method_.c_str());
        }
        Set(CURLOPT_HTTPHEADER, headerList_.get());
    }

    void AppendHeader(const std::string& line) {
        curl_slist* grown = curl_slist_append(headerList_.get(), line.c_str());
        if (grown == nullptr) {
            throw NetworkError(curl_easy_strerror(CURLE_OUT_OF_MEMORY));
        }
        (void)headerList_.release();
        headerList_.reset(grown);
    }

    // One step of the transfer: resume a paused delivery, let curl work, and
    // wait for the socket when nothing arrived. A receive timeout counts the
    // time spent waiting here since the last byte.
    void Drive() {
        if (paused_) {
            paused_ = false;
            curl_easy_pause(easy_.get(), CURLPAUSE_CONT);
            if (HasPending()) {
                return;
            }
        }
        int running = 0;
        const CURLMcode code = curl_multi_perform(multi_.get(), &running);
        if (code != CURLM_OK) {
            Finish(CURLE_RECV_ERROR, curl_multi_strerror(code));
            return;
        }
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
            if (message->msg == CURLMSG_DONE) {
                Finish(message->data.result, nullptr);
            }
        }
        if (done_ || HasPending() || (headersDone_ && !readingBody_)) {
            return;
        }
        if (paused_) {
            return;
        }
        if (connected_) {
            const auto waited = Clock::now() - waitStart_;
            if (waited >= timeouts_.receive) {
                Finish(CURLE_OPERATION_TIMEDOUT, curl_easy_strerror(CURLE_OPERATION_TIMEDOUT));
                return;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            timeouts_.receive - (Clock::now() - waitStart_));
        const int wait = static_cast<int>(std::clamp<std::int64_t>(left.count(), 1, 1000));
        curl_multi_poll(multi_.get(), nullptr, 0, wait, nullptr);
    }

    bool HasPending() const { return pendingOffset_ < pending_.size(); }

    void Finish(CURLcode result, const char* text) {
        done_ = true;
        result_ = result;
        if (text != nullptr) {
            failureText_ = text;
        } else if (errorBuffer_[0] != '\0') {
            failureText_ = errorBuffer_;
        } else {
            failureText_ = curl_easy_strerror(result);
        }
    }

    [[noreturn]] void ThrowFailure() {
        // The peer's certificate or its chain did not verify (unknown
        // authority, another host name, expired, revoked).
        const bool certificate = result_ == CURLE_PEER_FAILED_VERIFICATION ||
                                 result_ == CURLE_SSL_ISSUER_ERROR ||
                                 result_ == CURLE_SSL_INVALIDCERTSTATUS;
        throw NetworkError(failureText_.empty() ? curl_easy_strerror(result_) : failureText_,
                           certificate);
    }

    static int OnConnected(void* self, char*, char*, int, int) {
        auto* request = static_cast<CurlRequest*>(self);
        request->connected_ = true;
        request->waitStart_ = Clock::now();
        return CURL_PREREQFUNC_OK;
    }

    static std::size_t OnHeader(char* data, std::size_t, std::size_t size, void* self) {
        auto* request = static_cast<CurlRequest*>(self);
        request->waitStart_ = Clock::now();
        std::string_view line(data, size);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) {
            line.remove_suffix(1);
        }
        if (request->blockEnded_) {
            // A new block after an interim (1xx) response replaces it.
            request->rawHeaders_.clear();
            request->blockEnded_ = false;
        }
        // Line ends are given as CR LF, whatever the server used.
        request->rawHeaders_.append(line);
        request->rawHeaders_.append("\r\n");
        if (line.empty()) {
            request->blockEnded_ = true;
            const long status = StatusOfLine(request->rawHeaders_);
            if (status < 100 || status >= 200) {
                request->status_ = status;
                request->headersDone_ = true;
            }
        }
        return size;
    }

    // Takes what curl delivers while little is waiting to be read, and pauses
    // the delivery beyond that, so the memory held stays the same whatever
    // the size of the body.
    static std::size_t OnBody(char* data, std::size_t, std::size_t size, void* self) {
        auto* request = static_cast<CurlRequest*>(self);
        if (request->pending_.size() - request->pendingOffset_ >= kPendingLimit) {
            request->paused_ = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        request->waitStart_ = Clock::now();
        if (request->pendingOffset_ == request->pending_.size()) {
            request->pending_.clear();
            request->pendingOffset_ = 0;
        }
        request->pending_.insert(request->pending_.end(), data, data + size);
        return size;
    }

    bool secure_;
    std::string url_;
    std::string method_;
    HttpTimeouts timeouts_;
    std::string connectTo_;
    std::string body_;
    std::unique_ptr<curl_slist, SlistFree> headerList_;
    std::unique_ptr<curl_slist, SlistFree> connectToList_;
    std::unique_ptr<CURLM, MultiCleanup> multi_;
    std::unique_ptr<CURL, EasyCleanup> easy_;
    bool added_ = false;
    char errorBuffer_[CURL_ERROR_SIZE] = {};

    bool connected_ = false;
    bool headersDone_ = false;
    bool blockEnded_ = false;
    bool readingBody_ = false;
    bool paused_ = false;
    bool done_ = false;
    long status_ = 0;
    CURLcode result_ = CURLE_OK;
    std::string failureText_;
    Clock::time_point waitStart_;
    std::string rawHeaders_;
    std::vector<char> pending_;
    std::size_t pendingOffset_ = 0;
};

// A host as curl takes it in an address or a connect-to entry: an IPv6
// address in brackets.
std::string CurlHost(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

// The address as curl is given it, rebuilt from its split parts. An empty
// server makes an address that curl rejects when the request is sent.
std::string CurlUrl(const UrlParts& parts) {
    std::string url = parts.secure ? "https://" : "http://";
    url += CurlHost(parts.server);
    url += ":" + std::to_string(parts.port);
    // curl refuses an address with a blank in it; WinInet sends each blank of
    // the object as "%20", and so does this backend, so that an address a
    // plug-in built from "The Band" goes out on both builds.
    for (char c : parts.object) {
        url += c == ' ' ? std::string_view("%20") : std::string_view(&c, 1);
    }
    return url;
}

}  // namespace

bool RoutesTakeHttps() {
    return true;
}

CurlBackend::CurlBackend() {
    static std::once_flag initialised;
    std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::unique_ptr<HttpResponse> CurlBackend::Open(const HttpRequestDescription& request) {
    const UrlParts parts = SplitUrl(request.url);
    std::string connectTo;
    const ConnectTarget target = RouteConnection(request.routes, parts.server, parts.port);
    if (target.routed) {
        // Empty HOST and PORT match the one address this request uses.
        connectTo = "::" + CurlHost(target.host) + ":" + std::to_string(target.port);
    }
    auto response = std::make_unique<CurlRequest>(CurlUrl(parts), parts.secure, request.method,
                                                  request.limits, std::move(connectTo));
    response->Send(RequestHeaderText(request), request.body);
    return response;
}

}  // namespace arvendel::transfer
