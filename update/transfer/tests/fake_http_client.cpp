/*
 * Plays a script back through a chain of session, connection and request. Opening, connecting and
 * sending write their log line first and then call FailIf, so the log also shows the step that
 * failed. The objects reach the client's script, log and largest read size by reference, so the
 * client must outlive them. Their destructors log the closing, which lets a test check the order
 * of release.
 */
#include "fake_http_client.h"

#include <cstring>
#include <new>

namespace arvendel::transfer::testing {

class FakeRequest : public HttpRequest {
  public:
    explicit FakeRequest(FakeHttpClient& client) : client_(client) {}
    ~FakeRequest() override { client_.log_.push_back("close request"); }

    bool Send(std::string_view headers, std::string_view body) override {
        client_.log_.push_back("send [" + std::string(headers) + "] [" + std::string(body) + "]");
        client_.FailIf("send");
        // A false result is a failed send without an exception; a failingStep of "send" has thrown
        // before this line is reached.
        return client_.script_.sendResult;
    }
    std::optional<std::uint32_t> StatusCode() override { return client_.script_.status; }
    std::optional<std::uint32_t> ContentLength() override { return client_.script_.contentLength; }
    std::size_t Read(char* buffer, std::size_t size) override {
        // The number advances even when this read throws, so a further read would go on with the
        // next piece.
        const std::size_t index = reads_++;
        if (size > client_.largestRead_) {
            client_.largestRead_ = size;
        }
        if (client_.script_.beforeRead) {
            client_.script_.beforeRead(index);
        }
        // An empty optional equals no number, so a script that leaves the field unset does not
        // fail here.
        if (client_.script_.outOfMemoryRead == index) {
            throw std::bad_alloc();
        }
        if (client_.script_.failingRead == index) {
            throw NetworkError(client_.script_.errorText);
        }
        if (index >= client_.script_.pieces.size()) {
            return 0;
        }
        const std::string& piece = client_.script_.pieces[index];
        const std::size_t count = piece.size() < size ? piece.size() : size;
        std::memcpy(buffer, piece.data(), count);
        return count;
    }
    std::string RawHeaders() override { return client_.script_.rawHeaders; }

  private:
    FakeHttpClient& client_;
    std::size_t reads_ = 0;
};

class FakeConnection : public HttpConnection {
  public:
    explicit FakeConnection(FakeHttpClient& client) : client_(client) {}
    ~FakeConnection() override { client_.log_.push_back("close connection"); }
    std::unique_ptr<HttpRequest> OpenRequest(std::string_view method,
                                             std::string_view object) override {
        client_.log_.push_back("open " + std::string(method) + " " + std::string(object));
        client_.FailIf("open");
        return std::make_unique<FakeRequest>(client_);
    }

  private:
    FakeHttpClient& client_;
};

class FakeSession : public HttpSession {
  public:
    explicit FakeSession(FakeHttpClient& client) : client_(client) {}
    ~FakeSession() override { client_.log_.push_back("close session"); }
    std::unique_ptr<HttpConnection> Connect(std::string_view server, std::uint16_t port) override {
        client_.log_.push_back("connect " + std::string(server) + " " + std::to_string(port));
        client_.FailIf("connect");
        return std::make_unique<FakeConnection>(client_);
    }

  private:
    FakeHttpClient& client_;
};

std::unique_ptr<HttpSession> FakeHttpClient::OpenSession() {
    log_.push_back("session");
    FailIf("session");
    return std::make_unique<FakeSession>(*this);
}

// The comparison is by exact text: "session", "connect", "open" or "send". Failures while reading
// are scripted by read number instead.
void FakeHttpClient::FailIf(const std::string& step) {
    if (script_.failingStep == step) {
        throw NetworkError(script_.errorText);
    }
}

}  // namespace arvendel::transfer::testing
